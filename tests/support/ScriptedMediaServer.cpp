/*
 * Plays the server end of an RTMP session for a single player. Bytes from the socket pass through
 * the handshake, then the chunk reader, and each command decoded from them gets a fixed reply by
 * its name. Replies and media share one chunk encoder whose headers can build on earlier messages,
 * so encoded bytes must go out in the order they were encoded. listen() has to come first, since
 * it creates the TCP server that accepts the player.
 */
#include "ScriptedMediaServer.h"

#include "NetConnection.h"

using namespace rtmp;

namespace {
// The stream id createStream hands out; every play is on it.
constexpr quint32 playedStream = 1;
} // namespace

quint16 ScriptedMediaServer::listen() {
    // Created here and not in a constructor, so that it belongs to the thread listen() runs on.
    m_tcp = new QTcpServer(this);
    if (!m_tcp->listen(QHostAddress::LocalHost, 0)) {
        return 0;
    }
    connect(m_tcp, &QTcpServer::newConnection, this, &ScriptedMediaServer::accept);
    return m_tcp->serverPort();
}

QString ScriptedMediaServer::url() const {
    return QStringLiteral("rtmp://127.0.0.1:%1/live").arg(m_tcp ? m_tcp->serverPort() : 0);
}

// One player: a restart plays again on the same connection.
void ScriptedMediaServer::accept() {
    QTcpSocket* socket = m_tcp->nextPendingConnection();
    // m_socket is never cleared, so a second connection is dropped even after the first has
    // closed.
    if (m_socket) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    m_socket = socket;
    connect(m_socket, &QTcpSocket::readyRead, this, &ScriptedMediaServer::onReadyRead);
}

void ScriptedMediaServer::onReadyRead() {
    m_input += m_socket->readAll();
    if (!m_handshake.isDone()) {
        // When this completes the handshake, control falls through, so commands that arrived in
        // the same read do not wait for another readyRead.
        m_socket->write(m_handshake.consume(m_input));
        if (!m_handshake.isDone()) {
            return;
        }
    }
    if (!m_in.feed(std::exchange(m_input, {}))) {
        m_socket->abort();
        return;
    }
    for (const RtmpMessage& message : m_in.takeMessages()) {
        if (const auto command = Command::decode(message)) {
            answer(*command);
        }
    }
}

void ScriptedMediaServer::answer(const Command& command) {
    if (command.name == u"connect") {
        reply({"_result",
               command.transactionId,
               AmfValue::null(),
               {statusInfo("NetConnection.Connect.Success", "status", "")}},
              0);
    } else if (command.name == u"createStream") {
        reply({"_result", command.transactionId, AmfValue::null(), {double(playedStream)}}, 0);
    } else if (command.name == u"play") {
        reply({"onStatus", 0, AmfValue::null(), {statusInfo("NetStream.Play.Start", "status", "")}},
              playedStream);
        // Counted before the callback, so plays() read inside onPlay includes this play; media
        // sent from there follows the Start status.
        ++m_plays;
        if (onPlay) {
            onPlay();
        }
    }
}

void ScriptedMediaServer::reply(const Command& command, quint32 streamId) {
    m_socket->write(m_out.encode(command.encode(streamId)));
}

QByteArray ScriptedMediaServer::encodeMedia(quint8 type, quint32 timestamp,
                                            const QByteArray& payload) {
    RtmpMessage message;
    message.type = type;
    message.chunkStreamId =
        type == RtmpMessage::Video ? RtmpMessage::VideoChunkStream : RtmpMessage::AudioChunkStream;
    message.streamId = playedStream;
    message.timestamp = timestamp;
    message.payload = payload;
    return m_out.encode(message);
}

void ScriptedMediaServer::sendMedia(quint8 type, quint32 timestamp, const QByteArray& payload) {
    write(encodeMedia(type, timestamp, payload));
}

void ScriptedMediaServer::write(const QByteArray& bytes) {
    if (m_socket) {
        m_socket->write(bytes);
    }
}
