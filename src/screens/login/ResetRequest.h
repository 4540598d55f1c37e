#pragma once

#include "SignInRequest.h"

#include <QObject>
#include <QString>

// Password reset: a form POST to regPHP + "reset.php", answered with the
// text "fail" when no account has the address and anything else when a new
// password was sent.
class ResetRequest : public SignInRequest {
    Q_OBJECT

public:
    ResetRequest(QNetworkAccessManager* network, int timeoutMs = WebRequest::timeoutMs,
                 QObject* parent = nullptr);

    static QUrl address(const QString& regPHP);

    void send(const QString& regPHP, const QString& email, const QString& lang);

signals:
    void notFound();
    void sent();
};
