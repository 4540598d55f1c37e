#include "Moderation.h"

#include "ChatConnection.h"
#include "ChatWire.h"
#include "Main.h"
#include "UserUpdate.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcModeration, "brizzolan.home.moderation")

Moderation::Moderation(Main* main, ChatConnection* connection, QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_connection(connection) {}

void Moderation::likeMe(const QString& whoDid) {
    m_main->myNCObject.likes = m_main->myNCObject.likes.value_or(0) + 1;
    m_main->updateEvery5 += 1;
    if (m_main->updateEvery5 >= m_main->phpCallNumber) {
        // The web host keeps the count for the top users lists; a failure
        // waits for the next round of likes.
        UserUpdate::send(m_main->services().network, m_main->regPHP, m_main->myNCObject);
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
