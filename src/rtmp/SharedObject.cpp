/*
 * Keeps a local copy of a shared object that the server changes. connect() attaches to a
 * connection and asks for use, but the object counts as connected only once handleMessage() meets
 * UseSuccess; close() and connectionLost() end that state. Data flows one way, from server events
 * into m_data, and sync() then names the affected keys.
 */
#include "SharedObject.h"

#include "NetConnection.h"
#include "RemoteClient.h"
#include "SharedObjectMessage.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSharedObject, "brizzolan.rtmp.sharedobject")

namespace rtmp {

SharedObject::SharedObject(const QString& name, const QString& uri, bool persistent,
                           QObject* parent)
    : QObject(parent)
    , m_name(name)
    , m_uri(uri)
    , m_persistent(persistent) {}

SharedObject::~SharedObject() {
    if (m_connection) {
        m_connection->detach(this);
    }
}

bool SharedObject::connect(NetConnection* connection) {
    if (!connection || !connection->isConnected() || connection->uri() != m_uri) {
        qCWarning(lcSharedObject) << "shared object" << m_name << "cannot use a connection to"
                                  << (connection ? connection->uri() : QString());
        return false;
    }
    // Moving to another connection detaches from the old one without sending Release; the same
    // connection again just repeats attach and Use.
    if (m_connection && m_connection != connection) {
        m_connection->detach(this);
    }
    m_connection = connection;
    connection->attach(this);
    SharedObjectMessage use;
    use.name = m_name;
    use.persistent = m_persistent;
    use.events.append(SharedObjectMessage::event(SharedObjectMessage::Use));
    connection->send(use.encode());
    return true;
}

void SharedObject::close() {
    if (!m_connection) {
        return;
    }
    SharedObjectMessage release;
    release.name = m_name;
    release.persistent = m_persistent;
    release.events.append(SharedObjectMessage::event(SharedObjectMessage::Release));
    m_connection->send(release.encode());
    m_connection->detach(this);
    // Cleared before connectedChanged is emitted, so that a slot calling connect() again keeps its
    // new connection.
    m_connection = nullptr;
    setConnected(false);
}

void SharedObject::connectionLost() {
    m_connection = nullptr;
    setConnected(false);
}

void SharedObject::setConnected(bool connected) {
    if (m_connected != connected) {
        m_connected = connected;
        emit connectedChanged(connected);
    }
}

void SharedObject::handleMessage(const SharedObjectMessage& message) {
    m_version = message.version;
    QStringList changed;
    bool touched = false;
    // Slots and client handlers run inside the loop and may delete this object, so it is checked
    // after each event before members are used again.
    QPointer<SharedObject> alive(this);
    for (const auto& event : message.events) {
        switch (event.type) {
        case SharedObjectMessage::UseSuccess:
            setConnected(true);
            touched = true;
            break;
        case SharedObjectMessage::Clear:
            // Taken before the clear, which would lose the names.
            changed += m_data.keys();
            m_data.clear();
            touched = true;
            break;
        case SharedObjectMessage::Change:
            for (const auto& [key, value] : event.values) {
                m_data.insert(key, value);
                changed.append(key);
            }
            touched = true;
            break;
        case SharedObjectMessage::Remove:
            // A key that was not held is not listed, yet sync() still follows.
            if (m_data.remove(event.key) > 0) {
                changed.append(event.key);
            }
            touched = true;
            break;
        case SharedObjectMessage::Success:
            break; // the server confirms our own change; we never make any
        case SharedObjectMessage::SendMessage:
            if (m_client) {
                m_client->invoke(event.handler, event.arguments);
            }
            break;
        case SharedObjectMessage::Status:
            emit status(event.code, event.level);
            break;
        default:
            break;
        }
        if (!alive) {
            return;
        }
    }
    // One sync() covers the whole message. With a and b held, Clear and then Change of a lists a
    // twice and b once; each is reported once. After UseSuccess alone the list is empty.
    if (touched) {
        changed.removeDuplicates();
        emit sync(changed);
    }
}

} // namespace rtmp
