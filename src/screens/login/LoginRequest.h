#pragma once

#include "SignInRequest.h"

#include <QObject>
#include <QString>

#include <optional>

// The account login: a form POST to regPHP + "login.php", answered with
// URL-encoded variables.
class LoginRequest : public SignInRequest {
    Q_OBJECT

public:
    // The answer's variables as texts; an absent one is empty or unset.
    struct Answer {
        QString login;
        QString error;
        std::optional<QString> UserName;
        std::optional<QString> gender;
        std::optional<QString> picurl;
        std::optional<QString> likes;
        QString safecam;
        QString shieldcam;
    };

    LoginRequest(QNetworkAccessManager* network, int timeoutMs = WebRequest::timeoutMs,
                 QObject* parent = nullptr);

    static QUrl address(const QString& regPHP);
    // Nothing when the body is not URL-encoded variables.
    static std::optional<Answer> parse(const QByteArray& body);

    void send(const QString& regPHP, const QString& email, const QString& password,
              const QString& lang);

signals:
    void answered(const LoginRequest::Answer& answer);
};
