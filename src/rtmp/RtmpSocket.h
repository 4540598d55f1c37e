#pragma once

#include "ChunkStream.h"
#include "Handshake.h"
#include "RtmpMessage.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace rtmp {

// One RTMP connection on a TCP socket, for either role: it runs the
// handshake, the chunk stream and the protocol control messages (window
// acknowledgements, peer bandwidth, ping), and hands every other message up.
// Everything happens on the thread that owns it, driven by socket signals;
// input is handled in slices of a few milliseconds per turn of the event
// loop, so no peer can hold the thread.
class RtmpSocket : public QObject {
    Q_OBJECT

public:
    enum class Role { Client, Server };
    static constexpr quint32 ourChunkSize = 4096;
    static constexpr quint32 ourWindow = 2500000;
    static constexpr int handshakeTimeoutMs = 15000;
    // What may wait to be written, as the receive side is bounded too: a
    // peer that stops reading is dropped rather than buffered without end.
    static constexpr qint64 maxQueuedBytes = 4 * 1024 * 1024;

    // Takes ownership of socket; a server passes the accepted socket, a
    // client passes nullptr and calls connectToHost.
    RtmpSocket(Role role, QTcpSocket* socket, QObject* parent = nullptr);

    void connectToHost(const QString& host, quint16 port);
    void send(const RtmpMessage& message);
    void send(const ChunkedMessage& message);
    bool isReady() const { return m_ready; }
    // Bytes handed to send() that the peer has not acknowledged yet: those
    // still queued here and those in the kernel's send queue.
    qint64 queuedBytes() const;
    QHostAddress peerAddress() const;

    // Input that arrives from now on waits in the kernel, without waking
    // the thread, until takeInput() or for at most maxMs: a reader that
    // uses input only at certain times (a view at its next frame) saves a
    // turn of the event loop for each message in between. Messages read
    // already are still handled. Only once ready.
    void holdInput(int maxMs);
    // Ends a hold and handles what arrived during it before returning.
    void takeInput();
    bool isInputHeld() const { return m_held; }

    // Ends the connection once queued bytes are out. Nothing is emitted
    // after this and the object deletes itself, so the owner lets go of it.
    void close();
    // Ends the connection at once for a protocol violation; closed() follows.
    void fail(const QString& reason);

signals:
    void ready();
    void messageReceived(const rtmp::RtmpMessage& message);
    // Once, when the connection ends without close(); reason is empty when
    // the peer closed in order.
    void closed(const QString& reason);

private:
    void onReadyRead();
    void drain(qint64 budgetMs);
    void drainLater();
    bool readSome();
    bool kernelHasInput() const;
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    void handleControl(const RtmpMessage& message);
    void finish(const QString& reason);
    // Ends the connection at once without telling the owner; false when it
    // had already ended.
    bool cutOff(const QString& reason);
    void write(const QByteArray& bytes);
    void emitClosedLater(const QString& reason);

    Role m_role;
    QTcpSocket* m_socket;
    Handshake m_handshake;
    ChunkStream m_chunks;
    QByteArray m_handshakeInput;
    QTimer m_handshakeTimer;
    QTimer m_holdTimer;
    // Messages read and not handled yet: a turn of the event loop handles
    // a slice of them.
    QList<RtmpMessage> m_inbox;
    qsizetype m_inboxNext = 0;
    bool m_drainQueued = false;
    bool m_held = false;
    bool m_ready = false;
    bool m_finished = false; // nothing more is sent or emitted but closed()
    bool m_released = false; // the owner called close()
    bool m_flushing = false; // inside a send: an error found now is told later
    quint32 m_peerWindow = 0;
    quint64 m_received = 0;
    quint64 m_acknowledged = 0;
    quint32 m_sentWindow = 0;
};

} // namespace rtmp
