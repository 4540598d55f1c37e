#include "RawRtmpPeer.h"

#include <QTest>

RawRtmpPeer::RawRtmpPeer(rtmp::Handshake::Role role, QTcpSocket* socket, QObject* parent)
    : QObject(parent)
    , m_socket(socket ? socket : new QTcpSocket(this))
    , m_handshake(role) {
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &RawRtmpPeer::onReadyRead);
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
    m_reading = false;
    // Qt reads ahead into its own buffer unless told not to.
    m_socket->setReadBufferSize(1);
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
    if (m_chunks.feed(std::exchange(m_input, {}))) {
        m_received += m_chunks.takeMessages();
    }
}
