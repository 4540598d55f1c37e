/*
 * Drives a client connection from its URL to the server's answer and then sorts what arrives.
 * connect() opens a socket, its ready signal sends the connect command, and a good answer to
 * transaction 1 moves the state to Connected. Messages on stream 0 go by type to result handlers,
 * the client object, shared objects or streams, while messages with another stream id go to the
 * NetStream attached under it. teardown() is the common way back to Idle and runs before an end is
 * reported, so a status handler finds a connection that can be opened again.
 */
#include "NetConnection.h"

#include "NetStream.h"
#include "RemoteClient.h"
#include "RtmpSocket.h"
#include "SharedObject.h"
#include "SharedObjectMessage.h"
#include "StatusCodes.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QtEndian>

Q_LOGGING_CATEGORY(lcNetConnection, "brizzolan.rtmp.connection")

namespace rtmp {

namespace {
using status::connectClosed;
using status::connectFailed;
using status::connectRejected;
using status::connectSuccess;
constexpr quint16 defaultPort = 1935;
} // namespace

// Gives local events the same `code` field that handleCommand() reads from a server's onStatus, so
// a receiver can treat both alike.
AmfValue statusInfo(const QString& code, const QString& level, const QString& description) {
    AmfObject info;
    info.set("level", level);
    info.set("code", code);
    info.set("description", description);
    return info;
}

NetConnection::NetConnection(QObject* parent)
    : QObject(parent) {
    m_connectTimer.setSingleShot(true);
    QObject::connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        // A server that takes the connect and never answers would leave
        // the application waiting for good.
        teardown();
        emit status(
            connectFailed,
            statusInfo(
                connectFailed, "error",
                QStringLiteral("no answer to connect within %1 ms").arg(m_connectTimeoutMs)));
    });
}

NetConnection::~NetConnection() {
    if (m_socket) {
        m_socket->close();
    }
}

bool NetConnection::connect(const QString& url, const QList<AmfValue>& arguments) {
    // The close comes before the address is looked at, so even an unusable URL ends a running
    // connection.
    if (m_state != State::Idle) {
        close();
    }
    const QUrl parsed(url);
    const QString app = parsed.path().mid(1);
    if (parsed.scheme() != QLatin1String("rtmp") || parsed.host().isEmpty() || app.isEmpty()) {
        emitQueued(connectFailed,
                   statusInfo(connectFailed, "error", "not an rtmp address: " + url));
        return false;
    }
    m_uri = url;
    m_app = app;
    m_arguments = arguments;
    m_state = State::Connecting;
    m_socket = new RtmpSocket(RtmpSocket::Role::Client, nullptr, this);
    // The signals are connected before connectToHost() so that no early result of the attempt is
    // missed.
    QObject::connect(m_socket, &RtmpSocket::ready, this, &NetConnection::onReady);
    QObject::connect(m_socket, &RtmpSocket::messageReceived, this, &NetConnection::onMessage);
    QObject::connect(m_socket, &RtmpSocket::closed, this, &NetConnection::onSocketClosed);
    m_connectTimer.start(m_connectTimeoutMs);
    m_socket->connectToHost(parsed.host(), quint16(parsed.port(defaultPort)));
    return true;
}

void NetConnection::onReady() {
    AmfObject object;
    object.set("app", m_app);
    object.set("flashVer", "LNX 9,0,124,2");
    object.set("tcUrl", m_uri);
    object.set("fpad", false);
    object.set("capabilities", 15.0);
    object.set("audioCodecs", 3575.0);
    object.set("videoCodecs", 252.0);
    object.set("videoFunction", 1.0);
    object.set("objectEncoding", 0.0);
    // handleCommand() recognises the answer by transaction id 1. Other calls count from 2, so
    // their answers cannot be mistaken for it.
    Command command{"connect", 1, AmfValue(object), m_arguments};
    m_state = State::AwaitingAnswer;
    send(command.encode());
}

void NetConnection::close() {
    if (m_state == State::Idle) {
        return;
    }
    teardown();
    emitQueued(connectClosed, statusInfo(connectClosed, "status", "closed by the application"));
}

void NetConnection::teardown() {
    if (m_socket) {
        // With the signals cut first, nothing the socket emits while closing can re-enter
        // onSocketClosed() and report a second end.
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket->close();
        m_socket = nullptr;
    }
    m_state = State::Idle;
    m_connectTimer.stop();
    // Result handlers still waiting are dropped without being called.
    m_pending.clear();
    // The map is emptied before the loop, so an object that attaches or detaches itself in
    // connectionLost() changes the new map and not the one being walked. The streams below are
    // treated the same way. Both maps hold QPointers, and the null test skips objects that have
    // been deleted meanwhile.
    const auto objects = std::exchange(m_sharedObjects, {});
    for (const auto& object : objects) {
        if (object) {
            object->connectionLost();
        }
    }
    const auto streams = std::exchange(m_streams, {});
    for (const auto& stream : streams) {
        if (stream) {
            stream->connectionLost();
        }
    }
}

void NetConnection::emitQueued(const QString& code, const AmfValue& info) {
    // Runs from the event loop, so the status arrives after the caller's connect() or close() has
    // returned. With this object as context, it is not delivered once the connection has been
    // destroyed.
    QTimer::singleShot(0, this, [this, code, info] { emit status(code, info); });
}

void NetConnection::onSocketClosed(const QString& reason) {
    // teardown() resets the state, so the old value is kept to tell an established connection that
    // ended from an attempt that failed.
    const State was = m_state;
    teardown();
    if (was == State::Connected) {
        emit status(connectClosed, statusInfo(connectClosed, "status", reason));
    } else {
        emit status(
            connectFailed,
            statusInfo(connectFailed, "error",
                       reason.isEmpty() ? QStringLiteral("closed before an answer") : reason));
    }
}

void NetConnection::send(const RtmpMessage& message) {
    // Without a socket the message is dropped silently, so callers need not test for one.
    if (m_socket) {
        m_socket->send(message);
    }
}

qint64 NetConnection::queuedBytes() const {
    return m_socket ? m_socket->queuedBytes() : 0;
}

void NetConnection::holdInput(int maxMs) {
    if (m_socket && m_state == State::Connected) {
        m_socket->holdInput(maxMs);
    }
}

void NetConnection::takeInput() {
    if (m_socket) {
        m_socket->takeInput();
    }
}

void NetConnection::call(const QString& name, const QList<AmfValue>& arguments,
                         ResultHandler onResult) {
    if (m_state != State::Connected) {
        qCDebug(lcNetConnection) << "call" << name << "dropped: not connected";
        return;
    }
    // Id 0 asks for no answer. With a handler the id comes from the counter, 2 for the first such
    // call and 3 for the next. teardown() does not reset the counter, so a later connection goes
    // on with fresh ids.
    Command command{name, 0, AmfValue::null(), arguments};
    if (onResult) {
        command.transactionId = m_nextTransaction++;
        m_pending.insert(command.transactionId, std::move(onResult));
    }
    send(command.encode());
}

void NetConnection::attach(SharedObject* object) {
    m_sharedObjects.insert(object->name(), object);
}

void NetConnection::detach(SharedObject* object) {
    const auto it = m_sharedObjects.find(object->name());
    // Attaching a second object of the same name replaces the entry. The first one's detach must
    // then leave the newer entry in place, hence the comparison.
    if (it != m_sharedObjects.end() && it.value() == object) {
        m_sharedObjects.erase(it);
    }
}

void NetConnection::attach(quint32 streamId, NetStream* stream) {
    m_streams.insert(streamId, stream);
}

void NetConnection::detach(quint32 streamId) {
    m_streams.remove(streamId);
}

void NetConnection::onMessage(const RtmpMessage& message) {
    // Stream 0 is the connection itself. A message for an id that is not attached is dropped,
    // which covers media still on its way after NetStream::close().
    if (message.streamId != 0) {
        const auto stream = m_streams.value(message.streamId);
        if (stream) {
            stream->handleMessage(message);
        }
        return;
    }
    switch (message.type) {
    case RtmpMessage::Amf0Command:
    case RtmpMessage::Amf3Command: {
        QString error;
        const auto command = Command::decode(message, &error);
        if (!command) {
            qCWarning(lcNetConnection) << "unreadable command:" << error;
            return;
        }
        handleCommand(*command);
        return;
    }
    case RtmpMessage::Amf0Data:
    case RtmpMessage::Amf3Data:
        handleData(message);
        return;
    case RtmpMessage::Amf0SharedObject:
    case RtmpMessage::Amf3SharedObject:
        handleSharedObject(message);
        return;
    case RtmpMessage::UserControl:
        handleUserControl(message);
        return;
    default:
        return;
    }
}

void NetConnection::handleCommand(const Command& command) {
    const QString& name = command.name;
    if (name == QLatin1String("_result") || name == QLatin1String("_error")) {
        const bool ok = name == QLatin1String("_result");
        const AmfValue info = command.arguments.value(0);
        if (command.transactionId == 1 && m_state == State::AwaitingAnswer) {
            if (ok) {
                // The state changes before the signal, since call() drops everything outside
                // Connected and a status handler may want to call at once.
                m_state = State::Connected;
                m_connectTimer.stop();
                emit status(connectSuccess, info);
            } else {
                // The server closes after a rejection; we do not wait for it.
                teardown();
                emit status(connectRejected, info);
                emit status(connectClosed, statusInfo(connectClosed, "status", "rejected"));
            }
            return;
        }
        // take() removes the handler before it runs, so it is called at most once and may itself
        // add calls. An unknown id yields an empty function and the answer is ignored.
        const ResultHandler handler = m_pending.take(command.transactionId);
        if (handler) {
            handler(ok, command.arguments);
        }
        return;
    }
    if (name == QLatin1String("onStatus")) {
        const AmfValue info = command.arguments.value(0);
        emit status(info["code"].toString(), info);
        return;
    }
    if (name == QLatin1String("close") && m_state != State::Connected) {
        // Before the answer to connect, a close means the connect failed.
        // Once connected it is an ordinary call: only the socket's end
        // closes the connection.
        const State was = m_state;
        teardown();
        if (was != State::Idle) {
            emit status(connectFailed, statusInfo(connectFailed, "error",
                                                  "closed by the server before an answer"));
        }
        return;
    }
    dispatch(name, command.transactionId, command.arguments);
}

void NetConnection::dispatch(const QString& name, double transactionId,
                             const QList<AmfValue>& arguments) {
    if (m_state != State::Connected) {
        return;
    }
    // A nonzero id means the server wants an answer. It gets null before the client object runs,
    // so the reply goes out even without a client and does not depend on what the call does.
    if (transactionId != 0) {
        send(Command{"_result", transactionId, AmfValue::null(), {AmfValue::null()}}.encode());
    }
    if (m_client) {
        m_client->invoke(name, arguments);
    } else {
        qCDebug(lcNetConnection) << "server call" << name << "without a client object";
    }
}

void NetConnection::handleData(const RtmpMessage& message) {
    const auto values = decodeMessageValues(message);
    if (!values || values->isEmpty() || !values->first().isString()) {
        return;
    }
    // Some servers send calls as data: name, transaction id, null, arguments.
    if (values->size() >= 3 && values->at(1).isNumber() && values->at(2).isNull()) {
        // The values "foo", 0, null, 5 call foo with 5 alone; "foo", 5 takes the other branch and
        // ends in the same call.
        dispatch(values->first().toString(), values->at(1).toNumber(), values->mid(3));
    } else {
        dispatch(values->first().toString(), 0, values->mid(1));
    }
}

void NetConnection::handleSharedObject(const RtmpMessage& message) {
    QString error;
    const auto decoded = SharedObjectMessage::decode(message, &error);
    if (!decoded) {
        qCWarning(lcNetConnection) << "unreadable shared object message:" << error;
        return;
    }
    // The result is null for a name that was never attached and for an object that has been
    // deleted; either way the message is dropped.
    const auto object = m_sharedObjects.value(decoded->name);
    if (object) {
        object->handleMessage(*decoded);
    }
}

void NetConnection::handleUserControl(const RtmpMessage& message) {
    // Two bytes of event and four of stream id: 00 00 00 00 00 01 is event 0 for stream 1. Bytes
    // after the sixth are not read.
    if (message.payload.size() < 6) {
        return;
    }
    const quint16 event = qFromBigEndian<quint16>(message.payload.constData());
    const quint32 streamId = qFromBigEndian<quint32>(message.payload.constData() + 2);
    const auto stream = m_streams.value(streamId);
    if (stream && streamId != 0) {
        stream->handleUserControl(event);
    }
}

} // namespace rtmp
