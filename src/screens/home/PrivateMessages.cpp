/*
 * Keeps one private message panel for one recipient and carries lines both ways. Opening checks
 * the login and the own name before it replaces the panel; sending calls the server through the
 * callback and builds the sender's own copy; an incoming message is dropped if its device is
 * ignored or the profile does not accept private messages. Lines that pass go to RoomChat twice,
 * to updateChat for showing and to cacheMessage so that they survive a tab change.
 */
#include "PrivateMessages.h"

#include "ChatLines.h"
#include "ChatWire.h"
#include "Main.h"
#include "ProfileManager.h"
#include "RoomChat.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPrivateMessages, "brizzolan.home.pm")

PrivateMessages::PrivateMessages(Main* main, RemoteCall remoteCall, RoomChat* chat, QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_remoteCall(std::move(remoteCall))
    , m_chat(chat) {}

PrivateMessages::Opening PrivateMessages::openPanelFor(const QString& name) {
    if (!m_main->authUser) {
        m_main->alerts()->showAlert(m_main->text(QStringLiteral("loginFirst")),
                                    {{QStringLiteral("OK"), {}}});
        return Opening::LoginFirst;
    }
    // With no user name set this compares with an empty string, so an empty name opens nothing
    // either.
    if (name == m_main->myNCObject.UserName.value_or(QString())) {
        return Opening::OwnName;
    }
    createPMPanel(name);
    return Opening::Opened;
}

void PrivateMessages::createPMPanel(const QString& pmWho) {
    // A new panel starts where every panel starts, empty.
    removePanel();
    m_recipient = pmWho;
    m_panelShown = true;
    emit panelChanged();
    emit chatTabWanted();
}

void PrivateMessages::removePanel() {
    if (!m_panelShown) {
        return;
    }
    // Cleared before the signals below, so a slot that calls back in here returns at once.
    m_panelShown = false;
    m_recipient.clear();
    setInputText({});
    if (m_position != QPointF(0, PANEL_TOP)) {
        m_position = QPointF(0, PANEL_TOP);
        emit panelPositionChanged();
    }
    emit panelChanged();
}

void PrivateMessages::dragBy(qreal dx, qreal dy) {
    if (!m_panelShown || (dx == 0 && dy == 0)) {
        return;
    }
    m_position += QPointF(dx, dy);
    emit panelPositionChanged();
}

void PrivateMessages::sendPM(const QString& text) {
    if (!m_panelShown || text.isEmpty()) {
        return;
    }
    // Sent as typed: private messages pass none of the room's checks.
    if (m_remoteCall) {
        m_remoteCall(QString::fromLatin1(wire::toServer::onPrivateChatMSG), {text, m_recipient});
    }
    const ChatLine copy = ChatLines::ownPrivateCopy(
        text, m_recipient, m_main->myNCObject.UserName.value_or(QString()),
        m_main->myNCObject.myPicURL.value_or(QString()));
    m_chat->updateChat(copy);
    m_chat->cacheMessage(copy);
    // Only the text goes; the panel stays open for the same recipient.
    setInputText({});
}

void PrivateMessages::onPVChatMSG(const QString& message, const QString& name,
                                  const QString& deviceID, const QString& picURL) {
    qCInfo(lcPrivateMessages).noquote() << "private message from" << name << ":" << message;
    if (m_main->ignoredPPL.contains(deviceID)) {
        return;
    }
    // Read at every message, so that the settings' switch counts at once.
    if (!m_main->services().profiles->profile().acceptPrivateMessages.value_or(false)) {
        // A profile that holds no value for this setting counts as refusing.
        return;
    }
    const ChatLine line = ChatLines::privateMessage(message, name, deviceID, picURL);
    m_chat->updateChat(line);
    m_chat->cacheMessage(line);
}

QString PrivateMessages::title() const {
    return m_panelShown ? QStringLiteral("PM to ") + m_recipient : QString();
}

void PrivateMessages::setInputText(const QString& text) {
    // An equal text emits nothing, which keeps a two-way binding from looping.
    if (text == m_inputText) {
        return;
    }
    m_inputText = text;
    emit inputTextChanged();
}
