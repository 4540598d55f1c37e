/*
 * Holds the members of one chat room and passes their calls on to each other. Admission ties a
 * connection's signals to the room; each incoming call is then matched to its member and handed to
 * a relay, which checks the arguments and takes the sender's identity from the member's record.
 * User records are also kept in a shared object, one slot per member. Departure undoes all this
 * and, in a private room, ends the room for whoever is left.
 */
#include "ChatRoom.h"

#include "ChatWire.h"
#include "RtmpServer.h"
#include "ServerConnection.h"
#include "ServerSharedObject.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <cmath>

Q_LOGGING_CATEGORY(lcChatRoom, "brizzolan.devserver.room")

using rtmp::AmfValue;
using rtmp::ServerConnection;
namespace toClient = wire::toClient;
namespace toServer = wire::toServer;

namespace {
// Clients cap what users type far below this; the bound only keeps one
// client from flooding the others with huge lines.
constexpr int maxMessageLength = 1000;

// The text argument at index, or nothing when the client sent another type
// or an over-long text.
std::optional<QString> textArgument(const QList<AmfValue>& arguments, int index,
                                    int maxLength = maxMessageLength) {
    if (index >= arguments.size() || !arguments[index].isString())
        return std::nullopt;
    const QString text = arguments[index].toString();
    // The size counts UTF-16 units, so many emoji count as two. A text that is too long is refused
    // whole, not cut.
    if (text.size() > maxLength)
        return std::nullopt;
    return text;
}

// The sender's colour as receivers get it: the 24-bit number as decimal
// text; anything else is black.
QString colourText(const QList<AmfValue>& arguments) {
    const double value = arguments.size() > 1 ? arguments[1].toNumber(0) : 0;
    // NaN would pass both range comparisons, hence the separate finite test. 255.7 becomes "255",
    // while 16777216 is one too many and becomes "0".
    if (!std::isfinite(value) || value < 0 || value > 0xFFFFFF)
        return QStringLiteral("0");
    return QString::number(qint64(value));
}

// The device id identifies the reporter, or the name when there is none. The prefix keeps a user's
// text from ever equalling serverReporter.
QString reporterText(const ChatUser& user) {
    const QString text = user.deviceId.isEmpty() ? user.name : user.deviceId;
    if (text == QLatin1String(ChatRoom::serverReporter))
        return QStringLiteral("device ") + text;
    return text;
}
} // namespace

ChatRoom::ChatRoom(rtmp::RtmpServer* server, Kind kind, const QString& app, const QString& id,
                   const QString& name, QObject* parent)
    : QObject(parent)
    , m_server(server)
    , m_kind(kind)
    , m_app(app)
    , m_id(id)
    , m_name(name) {}

bool ChatRoom::isPrivateRoomId(const QString& id) {
    // The whole id must fit, not just a part of it: an upper-case letter or a tail of 19
    // characters fails.
    static const QRegularExpression pattern(QStringLiteral("^P2P_[a-z0-9]{20}$"));
    return pattern.match(id).hasMatch();
}

bool ChatRoom::hasUser(const QString& name) const {
    return connectionOf(name) != nullptr;
}

// Names are compared with case, and the first member with the name decides.
ServerConnection* ChatRoom::connectionOf(const QString& name) const {
    for (const Member& m : m_members) {
        if (m.user.name == name)
            return m.connection;
    }
    return nullptr;
}

QList<ServerConnection*> ChatRoom::connections() const {
    QList<ServerConnection*> out;
    for (const Member& m : m_members) {
        if (m.connection)
            out.append(m.connection);
    }
    return out;
}

void ChatRoom::setExtraUsers(int extra) {
    if (extra == m_extraUsers)
        return;
    m_extraUsers = extra;
    announceCount();
}

// The pointer leads into m_members, so it is good only until a member is added or removed.
ChatRoom::Member* ChatRoom::member(ServerConnection* connection) {
    for (Member& m : m_members) {
        if (m.connection == connection)
            return &m;
    }
    return nullptr;
}

ChatRoom::Member* ChatRoom::member(const QString& name) {
    for (Member& m : m_members) {
        // Members without a connection are passed over, so callers can use the connection of the
        // result unchecked.
        if (m.user.name == name && m.connection)
            return &m;
    }
    return nullptr;
}

rtmp::ServerSharedObject* ChatRoom::users() {
    // The library drops a temporary object when its last subscriber leaves,
    // even while users that never subscribed are still here; put their
    // slots back into the fresh object.
    rtmp::ServerSharedObject* object =
        m_server->sharedObject(m_app, QString::fromLatin1(wire::usersSharedObject));
    // Only missing slots are filled in here; a changed record goes through publish().
    for (const Member& m : m_members) {
        if (!object->data().contains(m.slot))
            object->setValue(m.slot, AmfValue(m.user.userRecord()));
    }
    return object;
}

void ChatRoom::publish(const Member& member) {
    users()->setValue(member.slot, AmfValue(member.user.userRecord()));
}

// Nothing here refuses a name that is already in the room; hasUser() can tell that beforehand.
void ChatRoom::admit(ServerConnection* connection, const ChatUser& user) {
    Member m;
    m.connection = connection;
    m.user = user;
    // The slot comes from the connection, not the name: connection 7 gets "u7", whatever
    // characters its user's name has.
    m.slot = QStringLiteral("u%1").arg(connection->id());
    m_members.append(m);
    connect(connection, &ServerConnection::callReceived, this,
            [this, connection](const QString& name, const QList<AmfValue>& arguments) {
                handleCall(connection, name, arguments);
            });
    connect(connection, &ServerConnection::disconnected, this,
            [this, connection] { leave(connection); });
    // Accepted only after the member is listed and both signals are connected, so that an early
    // call or disconnect finds its member.
    connection->accept();
    // Called for its effect: the new member has no slot yet, so this writes it.
    users();
    qCInfo(lcChatRoom).noquote() << m_app << "enter" << user.name;

    connection->call(toClient::setRoomNameAndID, {m_name, m_id});
    connection->call(toClient::serverMSG,
                     {QStringLiteral("Welcome to %1, %2!").arg(m_name, user.name)});
    // The newcomer is already in the list, so it gets the count along with the others.
    announceCount();
}

void ChatRoom::leave(ServerConnection* connection) {
    const auto it = std::find_if(m_members.begin(), m_members.end(), [connection](const Member& m) {
        return m.connection == connection;
    });
    // A connection that has already left, or never entered, changes nothing.
    if (it == m_members.end())
        return;
    // Copied out first, because erasing the member destroys them.
    const QString name = it->user.name;
    const QString slot = it->slot;
    // Must come before the steps below: users() would otherwise put the slot back, and the
    // farewell calls would include the one who left.
    m_members.erase(it);
    qCInfo(lcChatRoom).noquote() << m_app << "leave" << name;
    users()->remove(slot);

    // When the first of two leaves, the other is told and the room is marked deleted; when the
    // second leaves, this is skipped.
    if (m_kind == Kind::Private && !m_deleted) {
        // A call is over once either side leaves: tell the other and send it
        // back to the lobby.
        call(toClient::serverMsg9, {QStringLiteral("%1 left the private chat").arg(name)});
        deleteRoom();
    }
    announceCount();
    // Comes last, when the member list, the shared object and the count are all up to date.
    if (m_members.isEmpty())
        emit emptied();
}

void ChatRoom::deleteRoom() {
    // Set before the call goes out, so that a departure during it does not announce the end again.
    // The members stay listed until their connections close.
    m_deleted = true;
    call(toClient::roomDeleted, {});
}

void ChatRoom::call(const QString& name, const QList<AmfValue>& arguments) {
    ServerConnection::callEach(connections(), name, arguments);
}

void ChatRoom::announceCount() {
    call(toClient::currentRoomUsers, {double(shownCount())});
    emit countChanged(shownCount());
}

void ChatRoom::handleCall(ServerConnection* connection, const QString& name,
                          const QList<AmfValue>& arguments) {
    // A call from a connection that is no longer a member is dropped.
    Member* from = member(connection);
    if (!from)
        return;
    if (name == QLatin1String(toServer::onChatMSG)) {
        relayChat(*from, arguments);
    } else if (name == QLatin1String(toServer::onPrivateChatMSG)) {
        relayPrivate(*from, arguments);
    } else if (name == QLatin1String(toServer::IgnoUser)) {
        relayToNamed(*from, arguments, toClient::ignoredMe, from->user.name);
    } else if (name == QLatin1String(toServer::flagThis)) {
        relayToNamed(*from, arguments, toClient::flagMe, reporterText(from->user));
    } else if (name == QLatin1String(toServer::likeUser)) {
        relayLike(*from, arguments);
    } else if (name == QLatin1String(toServer::updateLikes)) {
        const double likes = arguments.value(0).toNumber(-1);
        // 12.7 is stored as 12. A negative number, NaN or infinity fails the range test, and the
        // old value stays.
        if (arguments.value(0).isNumber() && likes >= 0 && likes < 1e12) {
            from->user.likes = std::floor(likes);
            publish(*from);
        }
    } else if (name == QLatin1String(toServer::updateStatus)) {
        if (arguments.value(0).isBool()) {
            from->user.streaming = arguments[0].toBool();
            publish(*from);
        }
    } else if (name == QLatin1String(toServer::invite2PV)) {
        invite(*from, arguments);
    } else if (name == QLatin1String(toServer::connectPVRoom)) {
        answerInvitation(*from, arguments, true);
    } else if (name == QLatin1String(toServer::PVrejected)) {
        answerInvitation(*from, arguments, false);
    } else {
        qCDebug(lcChatRoom).noquote() << m_app << from->user.name << "unknown call" << name;
    }
}

void ChatRoom::relayChat(Member& from, const QList<AmfValue>& arguments) {
    // The line goes to everyone, its sender included. Only text and colour come from the
    // arguments; name, device and picture come from the member's record, so a client cannot write
    // under another name.
    const auto message = textArgument(arguments, 0);
    if (!message || message->isEmpty())
        return;
    call(toClient::onChatMSG,
         {*message, from.user.name, colourText(arguments), from.user.deviceId, from.user.picUrl});
}

void ChatRoom::relayPrivate(Member& from, const QList<AmfValue>& arguments) {
    // Only account users write private messages, and a sender never gets
    // its own back.
    const auto message = textArgument(arguments, 0);
    const auto recipient = textArgument(arguments, 1, ChatUser::maxNameLength);
    if (!from.user.registered || !message || message->isEmpty() || !recipient)
        return;
    // A recipient who is not here is no error: the message is dropped and the sender hears
    // nothing.
    if (Member* to = member(*recipient); to && to != &from) {
        to->connection->call(toClient::onPVChatMSG,
                             {*message, from.user.name, from.user.deviceId, from.user.picUrl});
    }
}

// The first argument names the one user to tell, and argument is what that user receives. An
// unknown name or the sender's own is ignored.
void ChatRoom::relayToNamed(Member& from, const QList<AmfValue>& arguments, const QString& callName,
                            const AmfValue& argument) {
    const auto target = textArgument(arguments, 0, ChatUser::maxNameLength);
    if (!target)
        return;
    if (Member* to = member(*target); to && to != &from)
        to->connection->call(callName, {argument});
}

void ChatRoom::relayLike(Member& from, const QList<AmfValue>& arguments) {
    // One like per liker and broadcaster while both stay, as clients only
    // like a name once per run.
    const auto target = textArgument(arguments, 0, ChatUser::maxNameLength);
    if (!target)
        return;
    Member* to = member(*target);
    if (!to || to == &from || to->likedBy.contains(from.connection->id()))
        return;
    // The set belongs to the liked member and goes when that member leaves. The liked user's total
    // is not touched here; it changes when that user's client sends updateLikes.
    to->likedBy.insert(from.connection->id());
    to->connection->call(toClient::likeMe, {from.user.name});
}

void ChatRoom::invite(Member& from, const QList<AmfValue>& arguments) {
    // Only account users call; the caller's name and device come from its
    // own record, whatever the second and third arguments say.
    const auto callee = textArgument(arguments, 0, ChatUser::maxNameLength);
    if (!from.user.registered || !callee)
        return;
    Member* to = member(*callee);
    if (!to || to == &from)
        return;
    // Noted on the invited member, where answerInvitation() looks it up. Inviting again adds no
    // second entry but does send the call again.
    to->invitedBy.insert(from.connection->id());
    to->connection->call(toClient::rec2PV, {from.user.name, from.user.deviceId, from.user.picUrl});
}

void ChatRoom::answerInvitation(Member& from, const QList<AmfValue>& arguments, bool accepted) {
    // An answer reaches only a caller who invited this user and has not had
    // an answer yet.
    const auto callerName = textArgument(arguments, 0, ChatUser::maxNameLength);
    if (!callerName)
        return;
    Member* caller = member(*callerName);
    // The caller is found by name but checked by connection, so someone with the same name on
    // another connection does not inherit the invitation.
    if (!caller || !from.invitedBy.contains(caller->connection->id()))
        return;
    if (!accepted) {
        from.invitedBy.remove(caller->connection->id());
        caller->connection->call(toClient::rejectedPV, {from.user.name});
        return;
    }
    const auto privateId = textArgument(arguments, 1, 64);
    // A bad room id leaves the invitation open, so the user can still answer with a valid one or
    // refuse.
    if (!privateId || !isPrivateRoomId(*privateId))
        return;
    from.invitedBy.remove(caller->connection->id());
    // Emitted before the caller hears of the room, so directly connected receivers have run by
    // then. caller is used again afterwards, so a receiver must not add or remove members of this
    // room.
    emit privateRoomAgreed(*privateId, {caller->user.name, from.user.name});
    caller->connection->call(toClient::callAccepted, {*privateId});
}
