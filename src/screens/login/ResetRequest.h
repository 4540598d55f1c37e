#pragma once

#include "WebRequest.h"

#include <QObject>
#include <QString>

class QNetworkAccessManager;

// Password reset: a form POST to regPHP + "reset.php", answered with the
// text "fail" when no account has the address and anything else when a new
// password was sent. One instance per request.
class ResetRequest : public QObject {
    Q_OBJECT

public:
    ResetRequest(QNetworkAccessManager* network, int timeoutMs = WebRequest::timeoutMs,
                 QObject* parent = nullptr);

    static QUrl address(const QString& regPHP);

    void send(const QString& regPHP, const QString& email, const QString& lang);

signals:
    void notFound();
    void sent();
    // No answer, an HTTP error, a timeout or an empty body.
    void failed();

private:
    QNetworkAccessManager* m_network;
    int m_timeoutMs;
};
