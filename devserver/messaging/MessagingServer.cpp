/*
 * Runs the chat server on the local host: it makes a ChatRoom for each room of the catalog,
 * decides on every connect request and carries out the operator's controls. m_rooms finds a room
 * by its application path, and m_privateRooms holds the names agreed on for each private id. Every
 * room has its own copy of the room list, so a changed count travels from the room's signal to the
 * catalog and from there into all copies. Private rooms are made when the first of the agreed
 * users connects and go when they are empty.
 */
#include "MessagingServer.h"

#include "ChatRoom.h"
#include "ChatUser.h"
#include "ChatWire.h"
#include "ServerConnection.h"
#include "ServerSharedObject.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMessaging, "brizzolan.devserver.messaging")

using rtmp::AmfValue;
using rtmp::ServerConnection;

namespace {
// Prefix and id together form the key in m_rooms, such as "chat/lobby" for the id "lobby".
const QString publicPrefix = QStringLiteral("chat/");
const QString privatePrefix = QStringLiteral("private/");
const QString roomListName = QString::fromLatin1(wire::roomsSharedObject);
constexpr int maxBusyUsers = 100000;
constexpr int maxScriptedCalls = 1000;

// "N:NAME" of the scripted reports and likes; names may hold ':' too.
std::optional<QPair<int, QString>> countAndName(const QString& value) {
    // Splits at the first colon, so "3:Ann:Lee" gives 3 and "Ann:Lee". Without a colon left(-1)
    // returns the whole text and "5" would pass as a number, which is why colon is tested as well.
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    bool ok = false;
    const int count = value.left(colon).toInt(&ok);
    if (colon < 0 || !ok || count < 1 || count > maxScriptedCalls)
        return std::nullopt;
    return QPair<int, QString>(count, value.mid(colon + 1));
}
} // namespace

MessagingServer::MessagingServer(const Options& options, QObject* parent)
    : QObject(parent)
    , m_banned(options.bannedDevices.cbegin(), options.bannedDevices.cend()) {
    m_catalog.setBusyExtra(qBound(0, options.busyUsers, maxBusyUsers));
    // Clients join the room's own objects; names they make up would stay in
    // memory for the life of the server.
    m_server.setClientsCreateSharedObjects(false);
    connect(&m_server, &rtmp::RtmpServer::connectRequested, this,
            &MessagingServer::onConnectRequested);
}

// Closes the server while the room map, the catalog and the other members still exist, so that
// signals raised by the closing find them whole.
MessagingServer::~MessagingServer() {
    m_server.close();
}

// Returns an empty string on success and the reason otherwise. Rooms are made after the port is
// taken, so a failed attempt leaves none behind.
QString MessagingServer::listen(quint16 port) {
    if (!m_server.listen(QHostAddress::LocalHost, port)) {
        return QStringLiteral("messaging server cannot listen on 127.0.0.1:%1: %2")
            .arg(port)
            .arg(m_server.errorString());
    }
    // Public rooms exist from the start so that every room's list is whole.
    for (const RoomCatalog::Room& room : m_catalog.rooms())
        createRoom(publicPrefix + room.id, room.id, room.name, false);
    return {};
}

// Makes a room, enters it under its path, fills its copy of the room list and connects its
// signals. The server object is the parent, and a room that goes earlier is removed with
// deleteLater.
ChatRoom* MessagingServer::createRoom(const QString& app, const QString& id, const QString& name,
                                      bool isPrivate) {
    auto* room =
        new ChatRoom(&m_server, isPrivate ? ChatRoom::Kind::Private : ChatRoom::Kind::Public, app,
                     id, name, this);
    m_rooms.insert(app, room);
    // Done before countChanged is connected, so it publishes nothing; the list filled below
    // already takes the extra users from the catalog.
    if (!isPrivate && id == QLatin1String(RoomCatalog::busyRoomId))
        room->setExtraUsers(m_catalog.busyExtra());

    rtmp::ServerSharedObject* list = m_server.sharedObject(app, roomListName, true);
    for (const RoomCatalog::Room& listed : m_catalog.rooms())
        list->setValue(listed.id, AmfValue(m_catalog.record(listed)));

    // A deleted room is no longer in the catalog while its users leave, so its count is not
    // published and would otherwise lead to a null find(). The catalog gets the real count rather
    // than the signal's shownCount, because it holds the extra users itself.
    connect(room, &ChatRoom::countChanged, this, [this, room] {
        if (room->kind() != ChatRoom::Kind::Public || !m_catalog.find(room->id()))
            return;
        m_catalog.setUsers(room->id(), room->userCount());
        publishRoom(*m_catalog.find(room->id()));
    });
    // An id that is already agreed on or open keeps its names; replacing them would shut out the
    // two who are using it.
    connect(room, &ChatRoom::privateRoomAgreed, this,
            [this](const QString& privateId, const QStringList& names) {
                if (!m_privateRooms.contains(privateId) &&
                    !m_rooms.contains(privatePrefix + privateId))
                    m_privateRooms.insert(privateId, names);
            });
    connect(room, &ChatRoom::emptied, this, [this, room] {
        // Public rooms stay while listed; a private or deleted room goes with
        // its last user, and its address with it.
        if (room->kind() == ChatRoom::Kind::Public && m_catalog.find(room->id()))
            return;
        // Taken out of m_rooms before its list is cleared, so publishRoom no longer writes to it.
        // The room is still emitting its signal here, hence deleteLater instead of delete.
        m_rooms.remove(room->app());
        if (room->kind() == ChatRoom::Kind::Private)
            m_privateRooms.remove(room->id());
        if (rtmp::ServerSharedObject* list = m_server.findSharedObject(room->app(), roomListName))
            list->clear();
        room->deleteLater();
    });
    return room;
}

// Writes one room's record into the list of every open room, private ones included, so that users
// see it wherever they are.
void MessagingServer::publishRoom(const RoomCatalog::Room& room) {
    const AmfValue record(m_catalog.record(room));
    for (ChatRoom* each : std::as_const(m_rooms))
        m_server.sharedObject(each->app(), roomListName, true)->setValue(room.id, record);
}

// Finds the room for a connect request, or returns null with error set. It may create a private
// room, but no public one.
ChatRoom* MessagingServer::roomFor(const QString& app, const QString& userName, QString* error) {
    if (app.startsWith(publicPrefix)) {
        const QString id = app.mid(publicPrefix.size());
        // The catalog is asked first: a deleted room stays in m_rooms until its last user leaves,
        // yet nobody new may enter it.
        ChatRoom* room = m_catalog.find(id) ? m_rooms.value(app) : nullptr;
        if (!room)
            *error = QStringLiteral("This room does not exist.");
        return room;
    }
    if (app.startsWith(privatePrefix)) {
        const QString id = app.mid(privatePrefix.size());
        // The first of the two to arrive finds no room and has it created below; the second finds
        // it here. For an id nobody agreed on, value(id) is an empty list, so contains() refuses
        // every name.
        if (ChatRoom* room = m_rooms.value(app)) {
            // An open private room takes only the two who agreed on it, and
            // only until one of them has left.
            if (!room->isDeleted() && m_privateRooms.value(id).contains(userName))
                return room;
        } else if (ChatRoom::isPrivateRoomId(id) && m_privateRooms.value(id).contains(userName)) {
            return createRoom(app, id, wire::privateRoomName, true);
        }
        *error = QStringLiteral("This private chat is not open to you.");
        return nullptr;
    }
    *error = QStringLiteral("Unknown application.");
    return nullptr;
}

// Answers each request once, with a rejection or with admit. The checks go from the scripted
// rejection through the user record and the ban to the room and the name, and the first that fails
// gives the reason shown.
void MessagingServer::onConnectRequested(ServerConnection* connection) {
    const QString app = connection->app();
    const auto reject = [&](const QString& message) {
        qCInfo(lcMessaging).noquote() << app << "rejected:" << message;
        connection->reject(message);
    };
    if (m_rejectNext) {
        // exchange empties m_rejectNext as it reads it, so a scripted rejection meets one
        // connection and the next is judged normally.
        reject(*std::exchange(m_rejectNext, std::nullopt));
        return;
    }
    QString error;
    const auto user = ChatUser::fromConnectArguments(connection->connectArguments(), &error);
    if (!user) {
        reject(error);
        return;
    }
    if (!user->deviceId.isEmpty() && m_banned.contains(user->deviceId)) {
        reject(QStringLiteral("This device is banned from the chat."));
        return;
    }
    ChatRoom* room = roomFor(app, user->name, &error);
    if (!room) {
        reject(error);
        return;
    }
    // Names are unique within a room, since calls there address a user by name. The same name may
    // be in several rooms at once, which is why connectionsOf returns a list.
    if (room->hasUser(user->name)) {
        reject(QStringLiteral("The name %1 is already in use in this room.").arg(user->name));
        return;
    }
    room->admit(connection, *user);
}

QList<ServerConnection*> MessagingServer::connectionsOf(const QString& name) const {
    QList<ServerConnection*> out;
    for (ChatRoom* room : m_rooms) {
        if (ServerConnection* c = room->connectionOf(name))
            out.append(c);
    }
    return out;
}

QString MessagingServer::deleteRoom(const QString& id) {
    const bool isPrivate = ChatRoom::isPrivateRoomId(id);
    ChatRoom* room = m_rooms.value((isPrivate ? privatePrefix : publicPrefix) + id);
    if (!room || (!isPrivate && !m_catalog.find(id)))
        return QStringLiteral("no room %1").arg(id);
    // Users are told first and leave by themselves, so a room with users stays in m_rooms until
    // its emptied signal removes it.
    room->deleteRoom();
    if (isPrivate) {
        // Forgetting the names at once keeps the two from entering again under this id.
        m_privateRooms.remove(id);
    } else if (id != QLatin1String(RoomCatalog::lobbyId)) {
        // The lobby is where everyone returns, so it stays.
        m_catalog.remove(id);
        for (ChatRoom* each : std::as_const(m_rooms)) {
            if (rtmp::ServerSharedObject* list =
                    m_server.findSharedObject(each->app(), roomListName))
                list->remove(id);
        }
        // A room without users has no last one to leave, so it is removed here instead of by the
        // emptied signal.
        if (room->userCount() == 0) {
            m_rooms.remove(room->app());
            room->deleteLater();
        }
    }
    return {};
}

QString MessagingServer::dropUser(const QString& name) {
    const QList<ServerConnection*> found = connectionsOf(name);
    if (found.isEmpty())
        return QStringLiteral("no user %1").arg(name);
    // The connections were collected before the first close(), so users leaving their rooms cannot
    // disturb the loop.
    for (ServerConnection* c : found)
        c->close();
    return {};
}

void MessagingServer::sendToEveryone(const QString& call, const QString& text) {
    for (ChatRoom* room : std::as_const(m_rooms))
        room->call(call, {text});
}

QString MessagingServer::flagUser(const QString& name) {
    const QList<ServerConnection*> found = connectionsOf(name);
    if (found.isEmpty())
        return QStringLiteral("no user %1").arg(name);
    // Sent under serverReporter, which clients take as the server's verdict, unlike the reports of
    // scriptedCalls with their numbered reporters.
    for (ServerConnection* c : found)
        c->call(wire::toClient::flagMe, {QString::fromLatin1(ChatRoom::serverReporter)});
    return {};
}

// Gives every call its own sender: a count of 3 sends flagMe from "dev-reporter-1" to
// "dev-reporter-3", or likeMe from "DevFan1" to "DevFan3". A user present in two rooms gets the
// series on both connections.
void MessagingServer::scriptedCalls(const QString& call, const QString& name, int count) {
    const bool reports = call == QLatin1String(wire::toClient::flagMe);
    for (ServerConnection* c : connectionsOf(name)) {
        for (int i = 1; i <= count; ++i) {
            c->call(call, {reports ? QStringLiteral("dev-reporter-%1").arg(i)
                                   : QStringLiteral("DevFan%1").arg(i)});
        }
    }
}

void MessagingServer::setBusyUsers(int extra) {
    // The catalog comes first, as it holds the clamped number that the room is then given and that
    // published records use. If the busy room has been deleted, only the catalog changes.
    m_catalog.setBusyExtra(qBound(0, extra, maxBusyUsers));
    if (ChatRoom* room = m_rooms.value(publicPrefix + RoomCatalog::busyRoomId))
        room->setExtraUsers(m_catalog.busyExtra());
}

// checkField falls back on this list for keys whose values it does not limit, such as
// adminMessage. A new control needs an entry here and a branch in applyField.
QStringList MessagingServer::controlKeys() {
    return {"deleteRoom",    "dropUser", "rejectNext", "banDevice",  "adminMessage",
            "serverMessage", "flagUser", "busyUsers",  "reportUser", "likeBurst"};
}

// Returns the reason a field cannot be applied, or an empty string, and changes nothing itself.
QString MessagingServer::checkField(const QString& key, const QString& value) const {
    if (key == QLatin1String("deleteRoom")) {
        const bool isPrivate = ChatRoom::isPrivateRoomId(value);
        if (!m_rooms.contains((isPrivate ? privatePrefix : publicPrefix) + value) ||
            (!isPrivate && !m_catalog.find(value)))
            return QStringLiteral("no room %1").arg(value);
    } else if (key == QLatin1String("dropUser") || key == QLatin1String("flagUser")) {
        if (connectionsOf(value).isEmpty())
            return QStringLiteral("no user %1").arg(value);
    } else if (key == QLatin1String("reportUser") || key == QLatin1String("likeBurst")) {
        const auto order = countAndName(value);
        if (!order)
            return QStringLiteral("%1 needs N:NAME, N from 1 to %2").arg(key).arg(maxScriptedCalls);
        if (connectionsOf(order->second).isEmpty())
            return QStringLiteral("no user %1").arg(order->second);
    } else if (key == QLatin1String("busyUsers")) {
        bool ok = false;
        const int n = value.toInt(&ok);
        if (!ok || n < 0 || n > maxBusyUsers)
            return QStringLiteral("busyUsers needs a number from 0 to %1").arg(maxBusyUsers);
    } else if (key == QLatin1String("banDevice") && value.isEmpty()) {
        // A device id that is not empty falls through to the test against controlKeys and passes
        // there. An empty one could never match, since connecting skips the ban check for users
        // without a device id.
        return QStringLiteral("banDevice needs a device id");
    } else if (!controlKeys().contains(key)) {
        return QStringLiteral("unknown messaging control %1").arg(key);
    }
    return {};
}

// Expects a field that checkField has accepted, so the error texts returned by deleteRoom,
// dropUser and flagUser are not looked at.
void MessagingServer::applyField(const QString& key, const QString& value) {
    if (key == QLatin1String("deleteRoom"))
        deleteRoom(value);
    else if (key == QLatin1String("dropUser"))
        dropUser(value);
    else if (key == QLatin1String("rejectNext"))
        rejectNext(value);
    else if (key == QLatin1String("banDevice"))
        banDevice(value);
    else if (key == QLatin1String("adminMessage"))
        sendToEveryone(wire::toClient::receiveAdminMessage, value);
    else if (key == QLatin1String("serverMessage"))
        sendToEveryone(wire::toClient::serverMSG, value);
    else if (key == QLatin1String("flagUser"))
        flagUser(value);
    else if (key == QLatin1String("busyUsers"))
        setBusyUsers(value.toInt());
    else if (key == QLatin1String("reportUser") || key == QLatin1String("likeBurst")) {
        // The pair is used without a test because checkField has already refused values that do
        // not parse.
        const auto order = countAndName(value);
        scriptedCalls(key == QLatin1String("reportUser") ? wire::toClient::flagMe
                                                         : wire::toClient::likeMe,
                      order->second, order->first);
    }
}

// Checks all fields before applying the first, so one bad field leaves the server as it was.
QString MessagingServer::applyControl(const Fields& fields) {
    for (const auto& [key, value] : fields) {
        const QString error = checkField(key, QString::fromUtf8(value));
        if (!error.isEmpty())
            return error;
    }
    // The checks saw the state before any change. If a request deletes "party" twice, both fields
    // pass; the second then finds no such room in the catalog and has no effect.
    for (const auto& [key, value] : fields)
        applyField(key, QString::fromUtf8(value));
    return {};
}
