#pragma once

#include "SignInRequest.h"

#include <QObject>
#include <QString>

// Registration: a form POST to regPHP + "register.php", answered with the
// text "SUCCESS" or a message for the user.
class RegisterRequest : public SignInRequest {
    Q_OBJECT

public:
    RegisterRequest(QNetworkAccessManager* network, int timeoutMs = WebRequest::timeoutMs,
                    QObject* parent = nullptr);

    static QUrl address(const QString& regPHP);

    // `name` already carries its "@".
    void send(const QString& regPHP, const QString& name, const QString& gender,
              const QString& email, const QString& lang);

signals:
    void accepted();
    void refused(const QString& message);
};
