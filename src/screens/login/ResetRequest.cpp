/*
 * Posts the address and language as a form and reports the answer as notFound(), sent() or,
 * through hasText(), failed().
 */
#include "ResetRequest.h"

#include "SignInLog.h"
#include "UrlVariables.h"

ResetRequest::ResetRequest(QNetworkAccessManager* network, int timeoutMs, QObject* parent)
    : SignInRequest(network, timeoutMs, parent) {}

// Nothing is put between the two parts, so regPHP must end in a slash.
QUrl ResetRequest::address(const QString& regPHP) {
    return QUrl(regPHP + QStringLiteral("reset.php"));
}

void ResetRequest::send(const QString& regPHP, const QString& email, const QString& lang) {
    const QUrl url = address(regPHP);
    qCDebug(lcSignIn).nospace() << "reset: POST " << url.toString() << " user_email=" << email
                                << " user_lang=" << lang;
    postForm(url, {{QStringLiteral("user_email"), email}, {QStringLiteral("user_lang"), lang}},
             [this](const WebAnswer& result) {
                 // "Anything else" means a password went out; an empty answer is not
                 // taken as that promise.
                 if (!hasText(result, "reset")) {
                     return;
                 }
                 // Compares the raw bytes, untrimmed and case-sensitive. The dereference relies on
                 // hasText() having returned true, which it does only for a body that is present.
                 if (*result.body == "fail") {
                     emit notFound();
                 } else {
                     emit sent();
                 }
             });
}
