/*
 * Runs the server's side of one client: onMessage() decodes what the socket delivers and passes it
 * on as a command or as shared object events, and replies leave through send(). The flags order
 * its life: m_requested with the connect command, m_answered with accept() or reject(), m_accepted
 * with accept() alone, m_gone at the end. Until m_accepted is set, anything but connect is dropped
 * once decoded. close() and the socket's own closing both end in onClosed(), which leaves the
 * shared objects, emits disconnected() and schedules deletion.
 */
#include "ServerConnection.h"

#include "Command.h"
#include "NetConnection.h"
#include "RtmpServer.h"
#include "RtmpSocket.h"
#include "ServerSharedObject.h"
#include "SharedObjectMessage.h"
#include "StatusCodes.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcServerConnection, "brizzolan.rtmp.server")

namespace rtmp {

namespace {
// Commands of the protocol itself that need no more than an answer here.
bool isStreamHousekeeping(const QString& name) {
    // Matched exactly, case included. handleCommand() answers these with null and does not emit
    // callReceived() for them.
    static const QStringList names = {"deleteStream",    "closeStream",  "releaseStream",
                                      "FCPublish",       "FCUnpublish",  "FCSubscribe",
                                      "getStreamLength", "receiveAudio", "receiveVideo",
                                      "pause",           "seek"};
    return names.contains(name);
}
} // namespace

ServerConnection::ServerConnection(RtmpServer* server, RtmpSocket* socket, quint64 id)
    : QObject(server)
    , m_server(server)
    , m_socket(socket)
    , m_id(id) {
    // As a child the socket is deleted with this object, which holds it by a raw pointer.
    socket->setParent(this);
    connect(socket, &RtmpSocket::messageReceived, this, &ServerConnection::onMessage);
    connect(socket, &RtmpSocket::closed, this, &ServerConnection::onClosed);
    // A client that never asks to connect holds a socket for nothing.
    QTimer::singleShot(connectRequestTimeoutMs, this, [this] {
        // Only the request itself is timed: once it has arrived, the application may take as long
        // as it likes to answer. m_gone covers the time between closing and deletion.
        if (!m_requested && !m_gone) {
            m_socket->fail(QStringLiteral("no connect request in time"));
        }
    });
}

ServerConnection::~ServerConnection() = default;

QHostAddress ServerConnection::peerAddress() const {
    return m_gone ? QHostAddress() : m_socket->peerAddress();
}

void ServerConnection::send(const RtmpMessage& message) {
    // After the end messages are dropped silently, so callers need no check of their own.
    if (!m_gone) {
        m_socket->send(message);
    }
}

void ServerConnection::send(const ChunkedMessage& message) {
    if (!m_gone) {
        m_socket->send(message);
    }
}

void ServerConnection::answer(double transactionId, const QList<AmfValue>& values, bool ok) {
    // Transaction 0 marks a call whose sender expects no reply.
    if (transactionId != 0) {
        send(Command{ok ? "_result" : "_error", transactionId, AmfValue::null(), values}.encode());
    }
}

void ServerConnection::accept() {
    // Only the first answer to a connect request counts; a call before the request, after an
    // answer or after the end does nothing.
    if (!m_requested || m_answered || m_gone) {
        return;
    }
    m_answered = true;
    m_accepted = true;
    send(RtmpMessage::controlU32(RtmpMessage::WindowAckSize, RtmpSocket::ourWindow));
    send(RtmpMessage::peerBandwidth(RtmpSocket::ourWindow, 2));
    send(RtmpMessage::userControl(StreamBegin, 0));
    AmfObject properties;
    properties.set("fmsVer", "FMS/3,5,7,7009");
    properties.set("capabilities", 31.0);
    properties.set("mode", 1.0);
    AmfObject info =
        statusInfo(status::connectSuccess, "status", "Connection succeeded.").toObject();
    // Encoding 0 is AMF0, so the client is told to keep to it on this connection.
    info.set("objectEncoding", 0.0);
    // The transaction id was kept from the request, since accept() may run long after
    // handleCommand() has returned.
    send(Command{"_result", m_connectTransaction, AmfValue(properties), {AmfValue(info)}}.encode());
}

void ServerConnection::reject(const QString& message) {
    AmfObject application;
    application.set("msg", message);
    reject(AmfValue(application));
}

void ServerConnection::reject(const AmfValue& application) {
    if (!m_requested || m_answered || m_gone) {
        return;
    }
    m_answered = true;
    AmfObject info =
        statusInfo(status::connectRejected, "error", "Connection rejected.").toObject();
    info.set("application", application);
    // Sent before close(), because send() does nothing once m_gone is set.
    send(Command{"_error", m_connectTransaction, AmfValue::null(), {AmfValue(info)}}.encode());
    close();
}

void ServerConnection::call(const QString& name, const QList<AmfValue>& arguments) {
    // m_accepted stays set after the client has gone; the check in send() stops the call then.
    if (!m_accepted) {
        return;
    }
    send(Command{name, 0, AmfValue::null(), arguments}.encode());
}

void ServerConnection::callEach(const QList<ServerConnection*>& connections, const QString& name,
                                const QList<AmfValue>& arguments) {
    // Encoded before the loop, so a further connection costs a send and no encoding.
    const ChunkedMessage message(Command{name, 0, AmfValue::null(), arguments}.encode());
    for (ServerConnection* connection : connections) {
        if (connection->m_accepted) {
            connection->send(message);
        }
    }
}

void ServerConnection::close() {
    if (m_gone) {
        return;
    }
    // If the socket reports its closing from within this call, onClosed() has already run and the
    // call below returns at once.
    m_socket->close();
    onClosed();
}

void ServerConnection::onClosed() {
    if (m_gone) {
        return;
    }
    // Set before anything is emitted, so a slot that calls close() or call() on this connection
    // has no effect.
    m_gone = true;
    // The member is emptied before the walk, so nothing run by unsubscribe() can change the list
    // being walked. Objects already destroyed show as null.
    for (const auto& object : std::exchange(m_subscriptions, {})) {
        if (object) {
            object->unsubscribe(this);
        }
    }
    emit disconnected();
    // Not deleted at once: this may be running inside a signal of the socket, which is a child of
    // this object.
    deleteLater();
}

void ServerConnection::onMessage(const RtmpMessage& message) {
    switch (message.type) {
    case RtmpMessage::Amf0Command:
    case RtmpMessage::Amf3Command: {
        QString error;
        const auto command = Command::decode(message, &error);
        if (!command) {
            // An undecodable command fails the whole connection rather than being skipped.
            m_socket->fail(QStringLiteral("unreadable command: %1").arg(error));
            return;
        }
        handleCommand(*command, message.streamId);
        return;
    }
    case RtmpMessage::Amf0SharedObject:
    case RtmpMessage::Amf3SharedObject: {
        QString error;
        const auto decoded = SharedObjectMessage::decode(message, &error);
        if (!decoded) {
            m_socket->fail(QStringLiteral("unreadable shared object message: %1").arg(error));
            return;
        }
        handleSharedObject(*decoded);
        return;
    }
    // Types without a case are dropped with no answer, so media sent by a client goes nowhere.
    default:
        return;
    }
}

void ServerConnection::handleCommand(const Command& command, quint32 streamId) {
    const QString& name = command.name;
    if (name == QLatin1String("connect")) {
        if (m_requested) {
            m_socket->fail(QStringLiteral("second connect on one connection"));
            return;
        }
        // The request is stored in full before the signal, because a slot may call accept() or
        // reject() directly, and both need m_requested and the transaction id.
        m_requested = true;
        m_connectTransaction = command.transactionId;
        m_commandObject = command.commandObject;
        m_app = command.commandObject["app"].toString();
        m_arguments = command.arguments;
        if (m_server) {
            emit m_server->connectRequested(this);
        }
        return;
    }
    if (!m_accepted) {
        return;
    }
    if (name == QLatin1String("createStream")) {
        // Counted up before use, so the first stream is 1; stream 0 is the connection itself. The
        // id goes out as a double, the number type of AMF0.
        answer(command.transactionId, {double(++m_lastStreamId)});
        return;
    }
    if (name == QLatin1String("play") || name == QLatin1String("publish")) {
        const bool play = name == QLatin1String("play");
        const QString code = play ? status::playFailed : status::publishDenied;
        // The refusal goes out on the stream the command came in on, so the client can match it to
        // that stream.
        send(Command{"onStatus",
                     0,
                     AmfValue::null(),
                     {statusInfo(code, "error", "this server carries no media")}}
                 .encode(streamId, RtmpMessage::StreamCommandChunkStream));
        return;
    }
    if (isStreamHousekeeping(name)) {
        answer(command.transactionId, {AmfValue::null()});
        return;
    }
    // The result is null whatever the slots do. It goes first, so it precedes any call() a slot
    // makes and is still sent if a slot closes the connection.
    answer(command.transactionId, {AmfValue::null()});
    emit callReceived(name, command.arguments);
}

void ServerConnection::handleSharedObject(const SharedObjectMessage& message) {
    if (!m_accepted || !m_server) {
        return;
    }
    for (const auto& event : message.events) {
        switch (event.type) {
        case SharedObjectMessage::Use: {
            // The client's persistence flag matters only when this use creates the object. m_app
            // picks the instance, so the same name under "chat/a" and "chat/b" gives two objects.
            ServerSharedObject* object =
                m_server->m_clientsCreate
                    ? m_server->sharedObject(m_app, message.name, message.persistent)
                    : m_server->findSharedObject(m_app, message.name);
            if (!object) {
                qCDebug(lcServerConnection) << "client" << m_id << "asked for shared object"
                                            << message.name << "which this server does not serve";
                break;
            }
            // Recorded before subscribe(), whose signal may lead a slot to close this connection:
            // onClosed() then finds the object here and leaves it. A repeated use adds no second
            // entry.
            if (!m_subscriptions.contains(object)) {
                m_subscriptions.append(object);
            }
            object->subscribe(this);
            break;
        }
        case SharedObjectMessage::Release: {
            ServerSharedObject* object = m_server->findSharedObject(m_app, message.name);
            if (object) {
                // Taken off the list first, since unsubscribe() may have the server discard the
                // object.
                m_subscriptions.removeAll(object);
                object->unsubscribe(this);
            }
            break;
        }
        default:
            // Changes, removals and messages from a client are logged and ignored; the connection
            // stays open.
            qCDebug(lcServerConnection)
                << "client" << m_id << "may not change shared object" << message.name;
            break;
        }
    }
}

} // namespace rtmp
