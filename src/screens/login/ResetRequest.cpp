#include "ResetRequest.h"

#include "SignInLog.h"
#include "UrlVariables.h"
#include "WebAnswer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

ResetRequest::ResetRequest(QNetworkAccessManager* network, int timeoutMs, QObject* parent)
    : QObject(parent)
    , m_network(network)
    , m_timeoutMs(timeoutMs) {}

QUrl ResetRequest::address(const QString& regPHP) {
    return QUrl(regPHP + QStringLiteral("reset.php"));
}

void ResetRequest::send(const QString& regPHP, const QString& email, const QString& lang) {
    const QUrl url = address(regPHP);
    qCDebug(lcSignIn).nospace() << "reset: POST " << url.toString() << " user_email=" << email
                                << " user_lang=" << lang;
    QNetworkReply* reply =
        m_network->post(WebRequest::form(url, m_timeoutMs),
                        UrlVariables::encode({{QStringLiteral("user_email"), email},
                                              {QStringLiteral("user_lang"), lang}}));
    reply->setParent(this);
    WebAnswer::limit(reply, UrlVariables::maxBytes);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const WebAnswer result = WebAnswer::read(reply);
        // "Anything else" means a password went out; an empty answer is not
        // taken as that promise.
        if (!result.body || result.body->trimmed().isEmpty()) {
            qCInfo(lcSignIn) << "reset failed:"
                             << (result.body ? QStringLiteral("empty answer") : result.error);
            emit failed();
            return;
        }
        if (*result.body == "fail") {
            emit notFound();
        } else {
            emit sent();
        }
    });
}
