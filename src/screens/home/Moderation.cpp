#include "Moderation.h"

#include "ChatConnection.h"
#include "ChatWire.h"
#include "Main.h"
#include "UrlVariables.h"
#include "WebAnswer.h"
#include "WebRequest.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>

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

void Moderation::like(const QString& userName) {
    qCInfo(lcModeration).noquote() << "like pressed for" << userName << "(not sent yet)";
}

void Moderation::reportConfirm(const QString& userName) {
    qCInfo(lcModeration).noquote() << "report pressed for" << userName << "(not sent yet)";
}

// The web host keeps the count for the top users lists; its answer is only
// logged, and a failure waits for the next round of likes.
void Moderation::sendUserUpdate() {
    QNetworkAccessManager* network = m_main->services().network;
    if (!network || m_main->regPHP.isEmpty()) {
        return;
    }
    const ConnectRecord& record = m_main->myNCObject;
    QNetworkReply* reply = network->post(
        WebRequest::form(QUrl(m_main->regPHP + QStringLiteral("updateuser.php"))),
        UrlVariables::encode(
            {{QStringLiteral("user_name"), record.UserName.value_or(QString())},
             {QStringLiteral("user_picurl"), record.myPicURL.value_or(QString())},
             {QStringLiteral("user_likes"), QString::number(qint64(*record.likes))}}));
    WebAnswer::limit(reply, UrlVariables::maxBytes);
    connect(reply, &QNetworkReply::finished, this, [reply] {
        reply->deleteLater();
        const WebAnswer answer = WebAnswer::read(reply);
        qCInfo(lcModeration).noquote()
            << "user update:" << (answer.body ? answer.body->left(200) : answer.error.toUtf8());
    });
}
