/*
 * Carries a private call from either side into a room of its own and back out. A caller goes from
 * the user pop-up through callUser to callAccepted; the called user goes from rec2PV and the
 * ringing dialog to accept, which picks the room and moves after a short delay. Both ends, and the
 * exit, meet in leaveRoomFor, which changes the room on the shared connection. Banner, tabs, chat
 * and player are reached by signals only. m_invitations ties an acceptance to a call made on the
 * current connection.
 */
#include "PrivateCalls.h"

#include "ChatConnection.h"
#include "ChatWire.h"
#include "Main.h"
#include "ProfileManager.h"
#include "SoundPlayer.h"
#include "StatusCodes.h"
#include "UserPicture.h"
#include "UsersModel.h"

#include <QLoggingCategory>
#include <QRandomGenerator>

Q_LOGGING_CATEGORY(lcPrivateCalls, "brizzolan.home.privatecalls")

namespace toServer = wire::toServer;

namespace {
constexpr char idCharacters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr char privateRoomPrefix[] = "P2P_";
} // namespace

PrivateCalls::PrivateCalls(Main* main, ChatConnection* connection, QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_connection(connection) {
    m_callsTimer.setSingleShot(true);
    m_callsTimer.setInterval(callTimeOutMs);
    connect(&m_callsTimer, &QTimer::timeout, this, &PrivateCalls::callTimeOutDone);
    m_moveTimer.setSingleShot(true);
    m_moveTimer.setInterval(moveDelayMs);
    connect(&m_moveTimer, &QTimer::timeout, this,
            [this] { moveIntoPrivateRoom(m_acceptedRoomID); });
    // An invitation lives as long as the connection it went out on; the
    // question whether to leave a private room goes with the room (the
    // partner may leave first).
    connect(m_connection->connection(), &rtmp::NetConnection::status, this,
            [this](const QString& code) {
                const bool closed = code == QLatin1String(rtmp::status::connectClosed);
                if (closed || code == QLatin1String(rtmp::status::connectSuccess)) {
                    m_invitations.clear();
                }
                if (closed) {
                    closeExitDialog();
                }
            });
}

QString PrivateCalls::generateRandomString() {
    // The array's closing null is not a character to draw: 37 bytes leave 36, so bounded() gives 0
    // to 35.
    constexpr int characters = int(sizeof(idCharacters)) - 1;
    QString id = QString::fromLatin1(privateRoomPrefix);
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < privateRoomIdLength; ++i) {
        id.append(QLatin1Char(idCharacters[random->bounded(characters)]));
    }
    return id;
}

void PrivateCalls::openPrivatePopup(const UserRow& user) {
    emit bannerWanted(true);
    m_popupUser = user;
    setPopupShown(true);
}

// A user who is not logged in gets the alert and keeps the pop-up. Otherwise it closes first;
// m_popupUser survives the closing, so the call still knows whom to ring.
void PrivateCalls::callButton() {
    if (!m_popupShown) {
        return;
    }
    if (!m_main->authUser) {
        m_main->alerts()->showAlert(text("loginFirst"), {{QStringLiteral("OK"), {}}});
        return;
    }
    setPopupShown(false);
    emit bannerWanted(false);
    callUser(m_popupUser);
}

// The pop-up stays open after the request; privateMessageOpened closes it.
void PrivateCalls::pmButton() {
    if (m_popupShown) {
        emit privateMessageRequested(m_popupUser.label);
    }
}

void PrivateCalls::privateMessageOpened() {
    if (!m_popupShown) {
        return;
    }
    setPopupShown(false);
    emit bannerWanted(false);
}

// Of the ways the pop-up closes, only this one asks for the camera views check; calling or opening
// a private message does not.
void PrivateCalls::closePopup() {
    if (!m_popupShown) {
        return;
    }
    setPopupShown(false);
    emit bannerWanted(false);
    emit cameraViewsCheckWanted();
}

// Calls to oneself and to an empty name end silently; a call during the waiting time gets a toast.
// The waiting time starts with each call made, whether or not the connection was up to carry it.
void PrivateCalls::callUser(const UserRow& user) {
    const QString& name = user.label;
    if (name == ownName()) {
        return;
    }
    if (m_callTimeOut) {
        m_main->toast(text("waitSeconds"));
        return;
    }
    if (name.isEmpty()) {
        return;
    }
    m_main->toast(text("callingUser") + QLatin1Char(' ') + name + QStringLiteral("..."));
    emit chatTabWanted();
    play("callpv");
    // Only an invitation that went out can be answered.
    if (m_connection->connection()->isConnected()) {
        m_invitations.append(name);
    }
    m_connection->call(toServer::invite2PV,
                       {name, ownName(), m_main->myNCObject.myDeviceID.value_or(QString())});
    m_callTimeOut = true;
    m_callsTimer.start();
}

// The checks run in order: already ringing, ignored, calls switched off. senderIP is looked up in
// ignoredPPL, the list Moderation::ignoreAuthor fills with device IDs. A profile without
// acceptCalls counts as calls off.
void PrivateCalls::rec2PV(const QString& fromWho, const QString& senderIP,
                          const QString& callerPicture) {
    // The background drop is the server call table's. A connection that
    // succeeds clears incomingCall even while the dialog is still open (the
    // user's own call was accepted meanwhile); the dialog still rings.
    if (m_main->incomingCall || m_callerShown) {
        qCInfo(lcPrivateCalls).noquote() << "call from" << fromWho << "dropped: already ringing";
        return;
    }
    if (m_main->ignoredPPL.contains(senderIP)) {
        qCInfo(lcPrivateCalls).noquote() << "call from" << fromWho << "dropped: ignored";
        return;
    }
    if (!m_main->services().profiles->profile().acceptCalls.value_or(false)) {
        qCInfo(lcPrivateCalls).noquote() << "call from" << fromWho << "dropped: calls are off";
        return;
    }
    showCallerID(fromWho, callerPicture);
}

// Two flags mark a call: incomingCall in Main, which other code can clear, and m_callerShown,
// which follows the dialog itself.
void PrivateCalls::showCallerID(const QString& fromWho, const QString& callerPicture) {
    m_main->incomingCall = true;
    m_callerName = fromWho;
    m_callerPicture = UserPicture::source(callerPicture);
    m_callerShown = true;
    emit callerChanged();
    play("callerid");
}

// Leaves incomingCall and m_callerName alone: decline() clears the flag and still needs the name,
// and accept() wants the flag kept.
void PrivateCalls::closeCaller() {
    m_callerShown = false;
    emit callerChanged();
}

void PrivateCalls::decline() {
    if (!m_callerShown) {
        return;
    }
    closeCaller();
    m_main->incomingCall = false;
    m_connection->call(toServer::PVrejected, {m_callerName, ownName()});
}

void PrivateCalls::accept() {
    if (!m_callerShown) {
        return;
    }
    // The called side names the room. The ID is kept in a member because the same one is sent to
    // the caller now and used again when m_moveTimer fires.
    m_acceptedRoomID = generateRandomString();
    emit bannerWanted(false);
    play("connectpv");
    m_main->toast(text("connectingPVCall"));
    m_connection->call(toServer::connectPVRoom, {m_callerName, m_acceptedRoomID});
    emit privateMessagesMustClose();
    closeCaller();
    emit chatTabWanted();
    // incomingCall stays set until the private room's connection succeeds.
    m_moveTimer.start();
}

void PrivateCalls::moveIntoPrivateRoom(const QString& pvRoomID) {
    emit shownChatMustEmpty();
    m_main->emptyMessagesCache();
    leaveRoomFor(m_main->rtmpURLP2P + pvRoomID);
}

void PrivateCalls::callAccepted(const QString& pvRoomID) {
    // Anyone may send connectPVRoom with a caller's name; only an answer to
    // an invitation of this connection may move the user.
    if (m_invitations.isEmpty()) {
        qCWarning(lcPrivateCalls) << "callAccepted ignored: no invitation is out";
        return;
    }
    // One acceptance uses up all the invitations: with two users called, the first to accept moves
    // this user, and an acceptance from the other is then ignored unless a new call has gone out.
    m_invitations.clear();
    connectToPV(pvRoomID);
}

// The caller moves at once, without the delay accept() puts before its own move.
void PrivateCalls::connectToPV(const QString& pvRoomID) {
    play("connectpv");
    emit screenTitleWanted(text("connectingPVCall"));
    emit shownChatMustEmpty();
    m_main->emptyMessagesCache();
    m_main->toast(text("connectingPVCall"));
    emit privateMessagesMustClose();
    leaveRoomFor(m_main->rtmpURLP2P + pvRoomID);
}

// Removes one entry for the name, so a user called twice still has an invitation out after one
// rejection. A name not on the list still gets the toast and sound.
void PrivateCalls::rejectedCall(const QString& rejectedBy) {
    m_invitations.removeOne(rejectedBy);
    m_main->toast(rejectedBy + QStringLiteral(" rejected your call"));
    play("rejectedcall");
}

void PrivateCalls::serverMsg9(const QString& whoLeft) {
    m_main->toast(whoLeft);
}

void PrivateCalls::endPrivateAlert() {
    if (m_exitShown) {
        return;
    }
    m_exitShown = true;
    emit exitShownChanged();
}

// Returns to the chat tab only if the dialog was really open, so a late cancel does not switch
// tabs.
void PrivateCalls::cancelExit() {
    if (closeExitDialog()) {
        emit chatTabWanted();
    }
}

// Works only as the answer to the open dialog. If the connection closed first, the dialog went
// with it and nothing is left to exit.
void PrivateCalls::exitPrivateRoom() {
    if (!closeExitDialog()) {
        return;
    }
    emit shownChatMustEmpty();
    m_main->emptyMessagesCache();
    emit privateMessagesMustClose();
    // The room the user came from stays roomID; the way back is the lobby.
    leaveRoomFor(m_main->rtmpURL + m_main->lobbyID.value_or(QString()));
    m_main->toast(text("privateEnded"));
}

// Tells whether the dialog was open, which lets callers use it both to close and as their guard.
bool PrivateCalls::closeExitDialog() {
    if (!m_exitShown) {
        return false;
    }
    m_exitShown = false;
    emit exitShownChanged();
    return true;
}

// The common end of each move. Broadcast and player are told to stop before the connection changes
// room, and the chat tab is asked for last.
void PrivateCalls::leaveRoomFor(const QString& address) {
    emit broadcastMustStop();
    emit playerMustClose();
    m_connection->changeRoom(address);
    emit chatTabWanted();
}

void PrivateCalls::setPopupShown(bool shown) {
    m_popupShown = shown;
    emit popupChanged();
}

QUrl PrivateCalls::popupPicture() const {
    return UserPicture::source(m_popupUser.userPIC);
}

QString PrivateCalls::popupFlag() const {
    return UsersModel::flagPath(m_popupUser.countryCode);
}

// Likes show for registered users only, and only above the threshold: a count equal to
// likesShownAbove stays hidden.
bool PrivateCalls::popupLikesShown() const {
    return m_popupUser.userReg && m_popupUser.likes > likesShownAbove;
}

QString PrivateCalls::text(const char* key) const {
    return m_main->text(QString::fromLatin1(key));
}

QString PrivateCalls::ownName() const {
    return m_main->myNCObject.UserName.value_or(QString());
}

// Takes the bare file name: "callpv" becomes assets/sounds/callpv.mp3.
void PrivateCalls::play(const char* sound) const {
    m_main->soundPlayer().playSoundFX(
        QStringLiteral("assets/sounds/%1.mp3").arg(QLatin1String(sound)));
}
