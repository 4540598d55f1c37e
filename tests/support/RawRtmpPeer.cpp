/*
 * Speaks RTMP over a bare socket as either client or server. Incoming bytes gather in m_input, go
 * to the handshake until it is done and then to the chunk stream, whose messages pile up in
 * m_received for a test to inspect. The server listens from construction on and wraps an accepted
 * socket in a peer of its own.
 */
#include "RawRtmpPeer.h"

#include "Command.h"

#include <QTest>

#include <algorithm>

RawRtmpPeer::RawRtmpPeer(rtmp::Handshake::Role role, QTcpSocket* socket, QObject* parent)
    : QObject(parent)
    , m_socket(socket ? socket : new QTcpSocket(this))
    , m_handshake(role) {
    // An accepted socket changes owner here, so it is deleted together with the peer.
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &RawRtmpPeer::onReadyRead);
    // An accepted socket is connected already and does not emit this, so a server peer writes its
    // first handshake bytes in reply to the client's.
    connect(m_socket, &QTcpSocket::connected, this,
            [this] { m_socket->write(m_handshake.start()); });
}

void RawRtmpPeer::connectToHost(quint16 port) {
    m_socket->connectToHost(QHostAddress::LocalHost, port);
}

bool RawRtmpPeer::waitForHandshake(int timeoutMs) {
    return QTest::qWaitFor([this] { return m_handshake.isDone(); }, timeoutMs);
}

void RawRtmpPeer::send(const rtmp::RtmpMessage& message) {
    m_socket->write(m_chunks.encode(message));
}

void RawRtmpPeer::sendBytes(const QByteArray& bytes) {
    m_socket->write(bytes);
}

void RawRtmpPeer::stopReading() {
    // A size of 0 would mean no limit, so 1 is the smallest cap.
    m_reading = false;
    // Qt reads ahead into its own buffer unless told not to.
    m_socket->setReadBufferSize(1);
}

bool RawRtmpPeer::hasReceivedCommand(const QString& name) const {
    return std::any_of(m_received.cbegin(), m_received.cend(), [&](const rtmp::RtmpMessage& m) {
        const auto command = rtmp::Command::decode(m);
        return command && command->name == name;
    });
}

void RawRtmpPeer::onReadyRead() {
    if (!m_reading) {
        return;
    }
    m_input += m_socket->readAll();
    if (!m_handshake.isDone()) {
        const QByteArray reply = m_handshake.consume(m_input);
        if (!reply.isEmpty()) {
            m_socket->write(reply);
        }
        if (!m_handshake.isDone()) {
            return;
        }
    }
    // The exchange empties m_input, so no byte is fed twice when more data arrives.
    if (m_chunks.feed(std::exchange(m_input, {}))) {
        m_received += m_chunks.takeMessages();
    }
}

RawRtmpServer::RawRtmpServer() {
    m_tcp.listen(QHostAddress::LocalHost, 0);
    connect(&m_tcp, &QTcpServer::newConnection, this, [this] {
        QTcpSocket* socket = m_tcp.nextPendingConnection();
        // One peer at a time: a further client is dropped while the first peer exists.
        if (m_peer) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        m_peer = new RawRtmpPeer(rtmp::Handshake::Role::Server, socket, this);
    });
}

QString RawRtmpServer::url() const {
    return QStringLiteral("rtmp://127.0.0.1:%1/chat/lobby").arg(m_tcp.serverPort());
}
