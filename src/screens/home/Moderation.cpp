#include "Moderation.h"

#include "ChatConnection.h"
#include "ChatWire.h"
#include "Main.h"
#include "WebRequest.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcModeration, "brizzolan.home.moderation")

Moderation::Moderation(Main* main, ChatConnection* connection, QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_connection(connection) {}

void Moderation::likeMe(const QString& whoDid) {
    m_main->myNCObject.likes = m_main->myNCObject.likes.value_or(0) + 1;
    m_main->updateEvery5 += 1;
    if (m_main->updateEvery5 >= m_main->phpCallNumber) {
        sendUserUpdate();
        m_connection->call(QString::fromLatin1(wire::toServer::updateLikes),
                           {*m_main->myNCObject.likes});
        m_main->updateEvery5 = 0;
    }
    // Counted in the background too; only the notice waits for nobody.
    if (!m_main->APPisIdle) {
        m_main->toast(whoDid + QStringLiteral(" \u2764"));
    }
}

// The web host keeps the count for the top users lists; its answer is only
// logged, and a failure waits for the next round of likes.
void Moderation::sendUserUpdate() {
    QNetworkAccessManager* network = m_main->services().network;
    if (!network || m_main->regPHP.isEmpty()) {
        return;
    }
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("user_name"), m_main->myNCObject.UserName.value_or(QString()));
    form.addQueryItem(QStringLiteral("user_picurl"),
                      m_main->myNCObject.myPicURL.value_or(QString()));
    form.addQueryItem(QStringLiteral("user_likes"),
                      QString::number(qint64(*m_main->myNCObject.likes)));
    QNetworkRequest request =
        WebRequest::plain(QUrl(m_main->regPHP + QStringLiteral("updateuser.php")));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply =
        network->post(request, form.toString(QUrl::FullyEncoded)
                                   .replace(QLatin1Char('+'), QStringLiteral("%2B"))
                                   .toUtf8());
    connect(reply, &QNetworkReply::finished, this, [reply] {
        qCInfo(lcModeration).noquote() << "user update:" << reply->readAll().left(200);
        reply->deleteLater();
    });
}
