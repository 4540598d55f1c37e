/*
 * Plays one chat user against a server and logs what comes back. Constructing it registers the
 * call handlers and a status handler; connecting then goes through enter(), and the success
 * status, not enter() itself, creates and connects the two shared objects. The logs are cleared on
 * each entry and kept on leaving, so a test can read them after the connection is gone. Waits use
 * QTest::qWaitFor, which runs the event loop so that signals can arrive meanwhile.
 */
#include "ChatClient.h"

#include "ChatWire.h"
#include "StatusCodes.h"

#include <QTest>

using rtmp::AmfObject;
using rtmp::AmfValue;
namespace toClient = wire::toClient;

// A handler exists for these names alone, so a new server call has to be added here before
// callsNamed() can find it.
const QStringList ChatClient::serverCalls = {
    toClient::setRoomNameAndID, toClient::currentRoomUsers, toClient::onChatMSG,
    toClient::onPVChatMSG,      toClient::serverMSG,        toClient::receiveAdminMessage,
    toClient::ignoredMe,        toClient::likeMe,           toClient::flagMe,
    toClient::rec2PV,           toClient::callAccepted,     toClient::rejectedPV,
    toClient::serverMsg9,       toClient::roomDeleted,      toClient::close};

ChatClient::ChatClient() {
    connection.setClient(&handlers);
    for (const QString& name : serverCalls) {
        handlers.on(name, [this, name](const QList<AmfValue>& arguments) {
            calls.append({name, arguments});
        });
    }
    QObject::connect(
        &connection, &rtmp::NetConnection::status,
        [this](const QString& code, const AmfValue& info) {
            codes.append(code);
            infos.append(info);
            if (code != QLatin1String(rtmp::status::connectSuccess))
                return;
            // Both objects take the address from url, so enter() has to set it before it connects.
            users = std::make_unique<rtmp::SharedObject>(wire::usersSharedObject, url, false);
            rooms = std::make_unique<rtmp::SharedObject>(wire::roomsSharedObject, url, true);
            users->setClient(&handlers);
            users->connect(&connection);
            rooms->connect(&connection);
        });
}

bool ChatClient::enter(const QString& address, const AmfObject& record) {
    // Leaving comes before clearing, so a status logged while the old connection closes does not
    // end up in the new log.
    leave();
    codes.clear();
    infos.clear();
    calls.clear();
    url = address;
    if (!connection.connect(address, {AmfValue(record)}))
        return false;
    const auto answered = [this] {
        return codes.contains("NetConnection.Connect.Success") ||
               codes.contains("NetConnection.Connect.Rejected") ||
               codes.contains("NetConnection.Connect.Failed");
    };
    if (!QTest::qWaitFor(answered, 10000) || !codes.contains("NetConnection.Connect.Success"))
        return false;
    // users and rooms are set here: the status handler that logged the success code created them
    // in the same run.
    return QTest::qWaitFor([this] { return users->isConnected() && rooms->isConnected(); }, 10000);
}

void ChatClient::leave() {
    if (connection.isConnected())
        connection.close();
    // From here on userRecord() and roomRecord() return an undefined value, until the next
    // successful entry.
    users.reset();
    rooms.reset();
}

QList<ChatClient::Call> ChatClient::callsNamed(const QString& name) const {
    QList<Call> out;
    for (const Call& call : calls) {
        if (call.name == name)
            out.append(call);
    }
    return out;
}

AmfValue ChatClient::userRecord(const QString& name) const {
    if (!users)
        return {};
    for (const AmfValue& value : users->data()) {
        if (value["UserName"].toString() == name)
            return value;
    }
    return {};
}

AmfValue ChatClient::roomRecord(const QString& roomId) const {
    if (!rooms)
        return {};
    for (const AmfValue& value : rooms->data()) {
        if (value["roomID"].toString() == roomId)
            return value;
    }
    return {};
}

QString ChatClient::rejectionText() const {
    // codes and infos grow and are cleared together, so a code's index is also that of its info.
    const qsizetype at = codes.indexOf("NetConnection.Connect.Rejected");
    return at < 0 ? QString() : infos[at]["application"]["msg"].toString();
}

// The tests compare against these fixed values, such as 7 likes and a picture name made from the
// device id.
AmfObject connectRecord(const QString& name, const QString& deviceId) {
    AmfObject record;
    record.set("UserName", name);
    record.set("myGender", "female");
    record.set("myPicURL", "http://127.0.0.1/pics/" + deviceId + ".png");
    record.set("myCountry", "Italy");
    record.set("myCountryCode", "IT");
    record.set("myDeviceID", deviceId);
    record.set("appVer", wire::protocolVersion);
    record.set("myAge", 18.0);
    record.set("likes", 7.0);
    return record;
}

bool syncRoom(ChatClient& via, const QList<ChatClient*>& clients) {
    static int round = 0;
    // The counter makes each marker new ("sync 1", "sync 2"), so an earlier sync line still in a
    // client's log cannot end this wait.
    const QString marker = QStringLiteral("sync %1").arg(++round);
    via.connection.call(wire::toServer::onChatMSG, {marker, 0.0});
    return QTest::qWaitFor(
        [&] {
            for (const ChatClient* client : clients) {
                const auto chats = client->callsNamed(wire::toClient::onChatMSG);
                if (std::none_of(chats.cbegin(), chats.cend(), [&](const ChatClient::Call& c) {
                        return c.arguments.value(0).toString() == marker;
                    }))
                    return false;
            }
            return true;
        },
        10000);
}
