#pragma once

#include "ChunkStream.h"
#include "Handshake.h"
#include "RtmpMessage.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// An RTMP endpoint for attacks: it runs the handshake and chunking of the
// library over a plain socket, and then does what a well-behaved peer never
// would, such as stop reading while the other side keeps writing.
//
//     RawRtmpPeer peer(rtmp::Handshake::Role::Client);
//     peer.connectToHost(port);
//     QVERIFY(peer.waitForHandshake());
//     peer.send(connectCommand);
//     peer.stopReading();
class RawRtmpPeer : public QObject {
    Q_OBJECT

public:
    // A server passes the accepted socket; a client passes none and connects.
    explicit RawRtmpPeer(rtmp::Handshake::Role role, QTcpSocket* socket = nullptr,
                         QObject* parent = nullptr);

    void connectToHost(quint16 port);
    bool waitForHandshake(int timeoutMs = 10000);
    bool isHandshakeDone() const { return m_handshake.isDone(); }
    // Messages read so far, while reading.
    const QList<rtmp::RtmpMessage>& received() const { return m_received; }
    bool hasReceivedCommand(const QString& name) const;

    void send(const rtmp::RtmpMessage& message);
    void sendBytes(const QByteArray& bytes);
    // From now on nothing more is taken from the socket: what the other
    // side writes fills the kernel's buffers, then the other side's queue.
    void stopReading();
    qint64 bytesToWrite() const { return m_socket->bytesToWrite(); }
    bool isConnected() const { return m_socket->state() == QAbstractSocket::ConnectedState; }
    void close() { m_socket->abort(); }

    rtmp::ChunkStream& chunks() { return m_chunks; }

private:
    void onReadyRead();

    QTcpSocket* m_socket;
    rtmp::Handshake m_handshake;
    rtmp::ChunkStream m_chunks;
    QByteArray m_input;
    QList<rtmp::RtmpMessage> m_received;
    bool m_reading = true;
};

// Takes the first client that connects on loopback as a server-side peer.
class RawRtmpServer : public QObject {
    Q_OBJECT

public:
    RawRtmpServer();
    QString url() const; // rtmp://127.0.0.1:PORT/chat/lobby
    // The accepted client; null until one connected.
    RawRtmpPeer* peer() const { return m_peer; }
    bool hasConnectRequest() const { return m_peer && m_peer->hasReceivedCommand("connect"); }

private:
    QTcpServer m_tcp;
    QPointer<RawRtmpPeer> m_peer;
};
