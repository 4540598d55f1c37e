/*
 * Sends the account login as a form and turns the reply into a signal. send() posts the fields and
 * parse() reads the reply's variables into an Answer; a missing body and one that cannot be
 * decoded both lead to failed(). A refusal by the host is no failure here: it arrives through
 * answered(), and the receiver has to look at login and error.
 */
#include "LoginRequest.h"

#include "SignInLog.h"
#include "UrlVariables.h"

// The country and screen sources log through this category too, so it must be defined just once.
Q_LOGGING_CATEGORY(lcSignIn, "brizzolan.signin")

LoginRequest::LoginRequest(QNetworkAccessManager* network, int timeoutMs, QObject* parent)
    : SignInRequest(network, timeoutMs, parent) {}

QUrl LoginRequest::address(const QString& regPHP) {
    // Plain joining, so regPHP has to bring its own slash: "x/" gives "x/login.php", "x" gives
    // "xlogin.php".
    return QUrl(regPHP + QStringLiteral("login.php"));
}

std::optional<LoginRequest::Answer> LoginRequest::parse(const QByteArray& body) {
    const auto variables = UrlVariables::decode(body);
    if (!variables) {
        return std::nullopt;
    }
    // Keeps an absent variable apart from an empty one, since the login code overwrites a stored
    // value whenever the optional is set.
    const auto optional = [&variables](const char* name) -> std::optional<QString> {
        const auto it = variables->constFind(QString::fromLatin1(name));
        return it == variables->cend() ? std::nullopt : std::optional<QString>(*it);
    };
    Answer answer;
    answer.login = variables->value(QStringLiteral("login"));
    answer.error = variables->value(QStringLiteral("error"));
    answer.UserName = optional("UserName");
    answer.gender = optional("gender");
    answer.picurl = optional("picurl");
    answer.likes = optional("likes");
    answer.safecam = variables->value(QStringLiteral("safecam"));
    answer.shieldcam = variables->value(QStringLiteral("shieldcam"));
    return answer;
}

void LoginRequest::send(const QString& regPHP, const QString& email, const QString& password,
                        const QString& lang) {
    const QUrl url = address(regPHP);
    qCDebug(lcSignIn).nospace() << "login: POST " << url.toString() << " user_email=" << email
                                << " user_password=<redacted> user_lang=" << lang;
    postForm(url,
             {{QStringLiteral("user_email"), email},
              {QStringLiteral("user_password"), password},
              {QStringLiteral("user_lang"), lang}},
             [this](const WebAnswer& result) {
                 if (!result.body) {
                     qCInfo(lcSignIn) << "login failed:" << result.error;
                     emit failed();
                     return;
                 }
                 const std::optional<Answer> answer = parse(*result.body);
                 if (!answer) {
                     qCInfo(lcSignIn)
                         << "login answer is not URL-encoded variables:" << result.body->size()
                         << "bytes";
                     emit failed();
                     return;
                 }
                 emit answered(*answer);
             });
}
