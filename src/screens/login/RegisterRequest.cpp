/*
 * Posts the registration fields as a form and turns the host's text answer into one of three
 * signals: accepted(), refused() with the host's message, or failed(), which hasText() emits.
 */
#include "RegisterRequest.h"

#include "SignInLog.h"
#include "UrlVariables.h"

RegisterRequest::RegisterRequest(QNetworkAccessManager* network, int timeoutMs, QObject* parent)
    : SignInRequest(network, timeoutMs, parent) {}

// Plain concatenation: regPHP must bring its own closing slash, so "php/" gives
// "php/register.php".
QUrl RegisterRequest::address(const QString& regPHP) {
    return QUrl(regPHP + QStringLiteral("register.php"));
}

void RegisterRequest::send(const QString& regPHP, const QString& name, const QString& gender,
                           const QString& email, const QString& lang) {
    const QUrl url = address(regPHP);
    qCDebug(lcSignIn).nospace() << "register: POST " << url.toString() << " user_name=" << name
                                << " user_gender=" << gender << " user_email=" << email
                                << " user_lang=" << lang;
    postForm(url,
             {{QStringLiteral("user_name"), name},
              {QStringLiteral("user_gender"), gender},
              {QStringLiteral("user_email"), email},
              {QStringLiteral("user_lang"), lang}},
             [this](const WebAnswer& result) {
                 // An empty answer tells the user nothing; it is a failure, not a message.
                 if (!hasText(result, "register")) {
                     // hasText() has already emitted failed(); past this point result.body holds a
                     // value.
                     return;
                 }
                 const QString text = QString::fromUtf8(*result.body);
                 // The match is exact and case-sensitive; any other text is passed on as the
                 // message.
                 if (text == QLatin1String("SUCCESS")) {
                     emit accepted();
                 } else {
                     emit refused(text);
                 }
             });
}
