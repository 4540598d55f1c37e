#pragma once

#include "NetConnection.h"
#include "RemoteClient.h"
#include "SharedObject.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// A headless chat client for the messaging server tests: one connection
// and the two shared objects a client opens after entering a room, with a
// log of every server call it receives and every status code.
struct ChatClient {
    struct Call {
        QString name;
        QList<rtmp::AmfValue> arguments;
    };

    rtmp::NetConnection connection;
    rtmp::RemoteClient handlers;
    std::unique_ptr<rtmp::SharedObject> users;
    std::unique_ptr<rtmp::SharedObject> rooms;
    QString url;
    QStringList codes;
    QList<rtmp::AmfValue> infos;
    QList<Call> calls;

    ChatClient();

    // Connects (closing any earlier connection first) and, on success, opens
    // both shared objects. Returns once the server answered; false on a
    // rejection, a failure or no answer, with the log kept for the test.
    bool enter(const QString& address, const rtmp::AmfObject& record);
    void leave();

    QList<Call> callsNamed(const QString& name) const;
    int count(const QString& name) const { return int(callsNamed(name).size()); }
    // The user record of that name in users_so; an undefined value if none.
    rtmp::AmfValue userRecord(const QString& name) const;
    rtmp::AmfValue roomRecord(const QString& roomId) const;
    QString rejectionText() const;

    // Every server call in the names the client handles.
    static const QStringList serverCalls;
};

rtmp::AmfObject connectRecord(const QString& name, const QString& deviceId);

// Waits until every call the server made before this point has reached
// each of the clients: the server relays in order on each connection, so
// once a room message sent now has come back to all of them, anything
// relayed earlier has arrived too. All clients must be in `via`'s room.
bool syncRoom(ChatClient& via, const QList<ChatClient*>& clients);
