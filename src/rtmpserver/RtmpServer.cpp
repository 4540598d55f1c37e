/*
 * Accepts TCP connections, wraps each in a ServerConnection, and keeps the shared objects by
 * instance and name. Connections delete themselves, so the list holds guarded pointers that turn
 * null. Connections look up objects here when clients use or release them, and an object calls
 * discardIfUnused() when a subscriber leaves.
 */
#include "RtmpServer.h"

#include "RtmpSocket.h"
#include "ServerConnection.h"
#include "ServerSharedObject.h"

namespace rtmp {

RtmpServer::RtmpServer(QObject* parent)
    : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &RtmpServer::onNewConnection);
}

RtmpServer::~RtmpServer() {
    // Done while the members still exist: closing a connection unsubscribes it, which reaches the
    // registry through discardIfUnused().
    close();
}

bool RtmpServer::listen(const QHostAddress& address, quint16 port) {
    return m_server.listen(address, port);
}

void RtmpServer::close() {
    m_server.close();
    for (ServerConnection* connection : connections()) {
        connection->close();
    }
}

QList<ServerConnection*> RtmpServer::connections() const {
    QList<ServerConnection*> out;
    for (const auto& connection : m_connections) {
        // A closed connection exists until the event loop deletes it, so a live pointer alone is
        // not enough.
        if (connection && !connection->m_gone) {
            out.append(connection);
        }
    }
    return out;
}

void RtmpServer::onNewConnection() {
    static quint64 nextId = 1;
    // One signal may stand for several waiting sockets, so they are taken until none is left.
    while (QTcpSocket* tcp = m_server.nextPendingConnection()) {
        auto* socket = new RtmpSocket(RtmpSocket::Role::Server, tcp);
        auto* connection = new ServerConnection(this, socket, nextId++);
        m_connections.removeIf([](const QPointer<ServerConnection>& c) { return !c; });
        m_connections.append(connection);
    }
}

ServerSharedObject* RtmpServer::findSharedObject(const QString& instance,
                                                 const QString& name) const {
    return m_sharedObjects.value(instance).value(name);
}

ServerSharedObject* RtmpServer::sharedObject(const QString& instance, const QString& name,
                                             bool persistent) {
    // Inserts a null entry when absent, filled through the reference. An existing object keeps its
    // own persistence, whatever is passed.
    ServerSharedObject*& object = m_sharedObjects[instance][name];
    if (!object) {
        object = new ServerSharedObject(this, instance, name, persistent);
    }
    return object;
}

void RtmpServer::discardIfUnused(ServerSharedObject* object) {
    if (object->isPersistent() || !object->subscribers().isEmpty()) {
        return;
    }
    auto instance = m_sharedObjects.find(object->instance());
    if (instance != m_sharedObjects.end()) {
        instance->remove(object->name());
        if (instance->isEmpty()) {
            m_sharedObjects.erase(instance);
        }
    }
    // Deleted later because the object's own unsubscribe() is still on the stack.
    object->deleteLater();
}

} // namespace rtmp
