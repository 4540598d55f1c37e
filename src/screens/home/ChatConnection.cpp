/*
 * Keeps the home screen's connection to the messaging server and turns its status codes into
 * changes in Main and signals. open() connects first; changeRoom() and roomDeleted() close and
 * connect again on the same NetConnection, and each success builds a new pair of shared objects.
 * Two flags tell a wanted close from a drop: Main's changingRoom, set before a deliberate close
 * and cleared by the next success, and m_finished, which silences every later status once the
 * screen is being left.
 */
#include "ChatConnection.h"

#include "ChatWire.h"
#include "Main.h"
#include "NavigationEvents.h"
#include "RemoteClient.h"
#include "StatusCodes.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcChatConnection, "brizzolan.home.connection")

namespace {
using rtmp::status::connectClosed;
using rtmp::status::connectFailed;
using rtmp::status::connectRejected;
using rtmp::status::connectSuccess;
} // namespace

ChatConnection::ChatConnection(Main* main, rtmp::RemoteClient* client, QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_client(client) {
    m_connection.setClient(m_client);
    connect(&m_connection, &rtmp::NetConnection::status, this, &ChatConnection::netStatusHandler);
}

// The objects go first: they detach from the connection they live at.
ChatConnection::~ChatConnection() {
    m_users.reset();
    m_rooms.reset();
}

void ChatConnection::open() {
    // With no room ID the address is rtmpURL alone.
    connectTo(m_main->rtmpURL + m_main->roomID.value_or(QString()));
}

void ChatConnection::changeRoom(const QString& address) {
    beginChange();
    connectTo(address);
}

void ChatConnection::leave() {
    m_main->changingRoom = true;
    // The close arrives on a later turn, maybe once the next screen has
    // connected and cleared changingRoom: it must not count as a drop.
    m_finished = true;
    m_connection.close();
}

void ChatConnection::roomDeleted() {
    m_main->backToLobby();
    emit shownChatMustEmpty();
    emit roomChangeCounted();
    emit privateMessagesMustClose();
    // Must come before beginChange() closes the connection: CameraBroadcast reports its end to the
    // server only while connected.
    emit broadcastMustStop();
    emit playerMustClose();
    m_main->emptyMessagesCache();
    // The address below is read after backToLobby(), so it takes the roomID that call leaves
    // behind.
    beginChange();
    emit enteringRoom();
    connectTo(m_main->rtmpURL + m_main->roomID.value_or(QString()));
    m_main->toast(m_main->text(QStringLiteral("roomDeleted")));
}

void ChatConnection::call(const QString& name, const QList<rtmp::AmfValue>& arguments) {
    if (!m_connection.isConnected()) {
        qCInfo(lcChatConnection) << "not connected; call" << name << "not sent";
        return;
    }
    m_connection.call(name, arguments);
}

void ChatConnection::beginChange() {
    // Set before close(), so that a closed status sent from within it already counts as part of
    // the change.
    m_main->changingRoom = true;
    m_connection.close();
    setCover(true);
}

void ChatConnection::connectTo(const QString& address) {
    qCInfo(lcChatConnection).noquote() << "connecting to" << address;
    // The user's record is converted anew for each connect, so the server gets its present state.
    m_connection.connect(address, {rtmp::AmfValue(m_main->myNCObject.toAmf())});
}

void ChatConnection::netStatusHandler(const QString& code, const rtmp::AmfValue& info) {
    if (m_finished) {
        return;
    }
    qCInfo(lcChatConnection).noquote() << code;
    if (code == connectSuccess) {
        manageSO();
        m_main->changingRoom = false;
        setCover(false);
        m_main->incomingCall = false;
    } else if (code == connectRejected) {
        // The server's own words, shown as they are (the toast is plain text).
        const rtmp::AmfValue message = info["application"]["msg"];
        if (message.isString() && !message.toString().isEmpty()) {
            m_main->toast(message.toString(), true);
        }
        m_main->backToLobby();
        goLogin();
    } else if (code == connectFailed) {
        m_main->toast(QString::fromLatin1(connectFailedText));
        m_main->backToLobby();
        goLogin();
    } else if (code == connectClosed) {
        // A call ends with its connection, during a room change too, so this stands before the
        // early return.
        m_main->activeCall = false;
        if (m_main->changingRoom) {
            return;
        }
        emit playerMustClose();
        emit broadcastMustStop();
        m_main->emptyMessagesCache();
        m_main->backToLobby();
        goLogin();
    }
}

void ChatConnection::manageSO() {
    const QString uri = m_connection.uri();
    // The assignments destroy the previous connection's objects; a pointer taken from usersSO() or
    // roomsSO() is good only until the next success.
    m_users = std::make_unique<rtmp::SharedObject>(QString::fromLatin1(wire::usersSharedObject),
                                                   uri, false);
    m_rooms = std::make_unique<rtmp::SharedObject>(QString::fromLatin1(wire::roomsSharedObject),
                                                   uri, true);
    m_users->connect(&m_connection);
    m_rooms->connect(&m_connection);
    m_users->setClient(m_client);
    emit sharedObjectsChanged();
}

void ChatConnection::goLogin() {
    // Set before the signal and the dispatch, so that a close they bring about cannot send the
    // user to the login screen twice.
    m_finished = true;
    emit leavingForLogin();
    m_main->myNavigator->dispatch(QString::fromLatin1(navigation::goLogin));
}

void ChatConnection::setCover(bool shown) {
    if (m_cover == shown) {
        return;
    }
    m_cover = shown;
    emit coverShownChanged(shown);
}
