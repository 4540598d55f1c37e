#include "RegisterRequest.h"

#include "SignInLog.h"
#include "UrlVariables.h"
#include "WebAnswer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

RegisterRequest::RegisterRequest(QNetworkAccessManager* network, int timeoutMs, QObject* parent)
    : QObject(parent)
    , m_network(network)
    , m_timeoutMs(timeoutMs) {}

QUrl RegisterRequest::address(const QString& regPHP) {
    return QUrl(regPHP + QStringLiteral("register.php"));
}

void RegisterRequest::send(const QString& regPHP, const QString& name, const QString& gender,
                           const QString& email, const QString& lang) {
    const QUrl url = address(regPHP);
    qCDebug(lcSignIn).nospace() << "register: POST " << url.toString() << " user_name=" << name
                                << " user_gender=" << gender << " user_email=" << email
                                << " user_lang=" << lang;
    QNetworkReply* reply =
        m_network->post(WebRequest::form(url, m_timeoutMs),
                        UrlVariables::encode({{QStringLiteral("user_name"), name},
                                              {QStringLiteral("user_gender"), gender},
                                              {QStringLiteral("user_email"), email},
                                              {QStringLiteral("user_lang"), lang}}));
    reply->setParent(this);
    WebAnswer::limit(reply, UrlVariables::maxBytes);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const WebAnswer result = WebAnswer::read(reply);
        // An empty answer tells the user nothing; it is a failure, not a message.
        if (!result.body || result.body->trimmed().isEmpty()) {
            qCInfo(lcSignIn) << "register failed:"
                             << (result.body ? QStringLiteral("empty answer") : result.error);
            emit failed();
            return;
        }
        const QString text = QString::fromUtf8(*result.body);
        if (text == QLatin1String("SUCCESS")) {
            emit accepted();
        } else {
            emit refused(text);
        }
    });
}
