/*
 * Holds the slots of one shared object and pushes what happens to them to its subscribers.
 * setValue(), remove() and clear() change m_data, raise m_version, then call broadcast(), in that
 * order, so the message carries the new version. subscribe() sends a newcomer the whole state,
 * which later broadcasts keep up to date. unsubscribe() ends by letting the server discard the
 * object.
 */
#include "ServerSharedObject.h"

#include "ChunkStream.h"
#include "RtmpServer.h"
#include "ServerConnection.h"

namespace rtmp {

ServerSharedObject::ServerSharedObject(RtmpServer* server, const QString& instance,
                                       const QString& name, bool persistent)
    : QObject(server)
    , m_server(server)
    , m_instance(instance)
    , m_name(name)
    , m_persistent(persistent) {}

QList<ServerConnection*> ServerSharedObject::subscribers() const {
    QList<ServerConnection*> out;
    for (const auto& connection : m_subscribers) {
        // An entry turns null when its connection is destroyed, so these are left out.
        if (connection) {
            out.append(connection);
        }
    }
    return out;
}

SharedObjectMessage ServerSharedObject::message() const {
    SharedObjectMessage message;
    message.name = m_name;
    message.version = m_version;
    message.persistent = m_persistent;
    return message;
}

void ServerSharedObject::broadcast(const SharedObjectMessage::Event& event) {
    SharedObjectMessage out = message();
    out.events.append(event);
    // Encoded once and shared by every subscriber.
    const ChunkedMessage encoded(out.encode());
    for (ServerConnection* connection : subscribers()) {
        connection->send(encoded);
    }
}

void ServerSharedObject::setValue(const QString& key, const AmfValue& value) {
    // No comparison with the old value: setting an equal one still raises the version and is sent.
    m_data.insert(key, value);
    ++m_version;
    SharedObjectMessage::Event event = SharedObjectMessage::event(SharedObjectMessage::Change);
    event.values.append({key, value});
    broadcast(event);
}

void ServerSharedObject::remove(const QString& key) {
    // Removing an absent slot neither raises the version nor sends anything.
    if (m_data.remove(key) == 0) {
        return;
    }
    ++m_version;
    broadcast(SharedObjectMessage::event(SharedObjectMessage::Remove, key));
}

void ServerSharedObject::clear() {
    m_data.clear();
    ++m_version;
    broadcast(SharedObjectMessage::event(SharedObjectMessage::Clear));
}

void ServerSharedObject::send(const QString& handler, const QList<AmfValue>& arguments) {
    // A message touches no slot, so the version stays, and clients that join later do not receive
    // it.
    SharedObjectMessage::Event event = SharedObjectMessage::event(SharedObjectMessage::SendMessage);
    event.handler = handler;
    event.arguments = arguments;
    broadcast(event);
}

void ServerSharedObject::subscribe(ServerConnection* connection) {
    // A repeated use gets no second snapshot and no signal.
    if (subscribers().contains(connection)) {
        return;
    }
    m_subscribers.append(connection);
    SharedObjectMessage out = message();
    out.events.append(SharedObjectMessage::event(SharedObjectMessage::UseSuccess));
    // A client that joined before may still hold old slots; clearing them makes the change that
    // follows its complete state.
    out.events.append(SharedObjectMessage::event(SharedObjectMessage::Clear));
    // Three slots go as one Change event with three pairs. For an empty object the Clear is
    // enough.
    if (!m_data.isEmpty()) {
        SharedObjectMessage::Event change = SharedObjectMessage::event(SharedObjectMessage::Change);
        for (auto it = m_data.cbegin(); it != m_data.cend(); ++it) {
            change.values.append({it.key(), it.value()});
        }
        out.events.append(change);
    }
    connection->send(out.encode());
    // Emitted after the snapshot is sent, so whatever a slot sends to this client comes behind it.
    emit subscribed(connection);
}

void ServerSharedObject::unsubscribe(ServerConnection* connection) {
    const qsizetype before = m_subscribers.size();
    m_subscribers.removeIf(
        [connection](const QPointer<ServerConnection>& c) { return !c || c == connection; });
    if (m_subscribers.size() != before) {
        emit unsubscribed(connection);
    }
    // Comes last, since the server looks at the remaining subscribers to decide. Deletion is
    // deferred, so returning from here is still valid.
    m_server->discardIfUnused(this);
}

} // namespace rtmp
