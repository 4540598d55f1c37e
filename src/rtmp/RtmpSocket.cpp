#include "RtmpSocket.h"

#include "FreedMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QtEndian>

#include <limits>
#include <linux/sockios.h>
#include <sys/ioctl.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

Q_LOGGING_CATEGORY(lcRtmpSocket, "brizzolan.rtmp.socket")

namespace rtmp {

namespace {
// How long one turn of the event loop handles input, and how much it reads
// at a time.
constexpr qint64 sliceMs = 5;
constexpr qint64 readSliceBytes = 16 * 1024;
constexpr qint64 readBufferBytes = 256 * 1024;
} // namespace

RtmpSocket::RtmpSocket(Role role, QTcpSocket* socket, QObject* parent)
    : QObject(parent)
    , m_role(role)
    , m_socket(socket ? socket : new QTcpSocket(this))
    , m_handshake(role == Role::Client ? Handshake::Role::Client : Handshake::Role::Server) {
    m_socket->setParent(this);
    // What is not handled yet waits in the kernel, so a fast peer is held
    // back by TCP rather than by our memory.
    m_socket->setReadBufferSize(readBufferBytes);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &RtmpSocket::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &RtmpSocket::onDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &RtmpSocket::onError);
    connect(m_socket, &QTcpSocket::connected, this,
            [this] { m_socket->write(m_handshake.start()); });
    m_holdTimer.setSingleShot(true);
    connect(&m_holdTimer, &QTimer::timeout, this, &RtmpSocket::takeInput);
    m_handshakeTimer.setSingleShot(true);
    connect(&m_handshakeTimer, &QTimer::timeout, this,
            [this] { fail(QStringLiteral("handshake not finished in time")); });
    if (role == Role::Server) {
        m_handshakeTimer.start(handshakeTimeoutMs);
        if (m_socket->bytesAvailable() > 0) {
            QMetaObject::invokeMethod(this, &RtmpSocket::onReadyRead, Qt::QueuedConnection);
        }
    }
}

void RtmpSocket::connectToHost(const QString& host, quint16 port) {
    m_handshakeTimer.start(handshakeTimeoutMs);
    m_socket->connectToHost(host, port);
}

QHostAddress RtmpSocket::peerAddress() const {
    return m_socket->peerAddress();
}

void RtmpSocket::send(const RtmpMessage& message) {
    if (m_ready && !m_finished) {
        write(m_chunks.encode(message));
    }
}

void RtmpSocket::send(const ChunkedMessage& message) {
    if (m_ready && !m_finished) {
        write(m_chunks.encode(message));
    }
}

qint64 RtmpSocket::queuedBytes() const {
    qint64 queued = m_socket->bytesToWrite();
    int inKernel = 0;
    if (m_socket->socketDescriptor() >= 0 &&
        ::ioctl(int(m_socket->socketDescriptor()), SIOCOUTQ, &inKernel) == 0) {
        queued += inKernel;
    }
    return queued;
}

void RtmpSocket::write(const QByteArray& bytes) {
    m_socket->write(bytes);
    if (m_socket->bytesToWrite() <= maxQueuedBytes) {
        return;
    }
    // Writes wait for the event loop; give the kernel what it takes now
    // before judging the peer.
    m_flushing = true;
    m_socket->flush();
    m_flushing = false;
    const qint64 queued = m_socket->bytesToWrite();
    if (m_finished || queued <= maxQueuedBytes) {
        return;
    }
    const QString reason =
        QStringLiteral("peer does not read: %1 bytes waiting to be sent").arg(queued);
    if (cutOff(reason)) {
        giveBackFreedMemory();
        emitClosedLater(reason);
    }
}

void RtmpSocket::emitClosedLater(const QString& reason) {
    // The owner may be sending to several connections at this moment.
    QMetaObject::invokeMethod(
        this,
        [this, reason] {
            if (!m_released) {
                emit closed(reason);
            }
        },
        Qt::QueuedConnection);
}

void RtmpSocket::close() {
    if (m_released) {
        return;
    }
    m_released = true;
    m_handshakeTimer.stop();
    // Outlive the owner until the last bytes (a rejection, say) are out,
    // but not the application: one that quits meanwhile takes us along.
    QCoreApplication* app = QCoreApplication::instance();
    setParent(app && app->thread() == thread() ? app : nullptr);
    disconnect(m_socket, nullptr, this, nullptr);
    const bool ended = m_finished || m_socket->state() == QAbstractSocket::UnconnectedState;
    m_finished = true;
    if (ended) {
        deleteLater();
        return;
    }
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // A peer that never reads must not keep us around.
    QTimer::singleShot(5000, this, [this] {
        m_socket->abort();
        deleteLater();
    });
    m_socket->disconnectFromHost();
}

void RtmpSocket::fail(const QString& reason) {
    if (cutOff(reason)) {
        emit closed(reason);
    }
}

bool RtmpSocket::cutOff(const QString& reason) {
    if (m_finished) {
        return false;
    }
    qCWarning(lcRtmpSocket) << "closing connection with" << m_socket->peerAddress().toString()
                            << ":" << reason;
    m_finished = true;
    m_handshakeTimer.stop();
    // Aborting reports a disconnection of its own, without the reason; it
    // frees what waited to be written.
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
    return true;
}

void RtmpSocket::finish(const QString& reason) {
    if (m_finished) {
        return;
    }
    m_finished = true;
    m_handshakeTimer.stop();
    if (m_flushing) {
        emitClosedLater(reason);
    } else {
        emit closed(reason);
    }
}

void RtmpSocket::holdInput(int maxMs) {
    if (m_held || !m_ready || m_finished) {
        return;
    }
    m_held = true;
    // A socket whose buffer is full reads no further and stops listening;
    // one byte is the least limit (none would be no limit at all).
    m_socket->setReadBufferSize(qMax<qint64>(1, m_socket->bytesAvailable()));
    m_holdTimer.start(maxMs);
}

void RtmpSocket::takeInput() {
    if (!m_held) {
        return;
    }
    m_held = false;
    m_holdTimer.stop();
    if (m_finished) {
        return;
    }
    m_socket->setReadBufferSize(readBufferBytes);
    QPointer<RtmpSocket> alive(this);
    // Input waits in the kernel: it is read now rather than at the next
    // turn of the event loop. The wait returns at once, as it is there.
    if (kernelHasInput()) {
        m_socket->waitForReadyRead(0);
    }
    if (alive) {
        drain(sliceMs);
    }
}

bool RtmpSocket::kernelHasInput() const {
    int waiting = 0;
    return m_socket->socketDescriptor() >= 0 &&
           ::ioctl(int(m_socket->socketDescriptor()), FIONREAD, &waiting) == 0 && waiting > 0;
}

// What the peer sent before it closed is bounded by the read buffer; it
// is handled before the end is told.
void RtmpSocket::onDisconnected() {
    QPointer<RtmpSocket> alive(this);
    m_held = false;
    m_holdTimer.stop();
    drain(std::numeric_limits<qint64>::max());
    if (alive) {
        finish({});
    }
}

void RtmpSocket::onError(QAbstractSocket::SocketError error) {
    if (error == QAbstractSocket::RemoteHostClosedError) {
        onDisconnected();
    } else {
        finish(m_socket->errorString());
    }
}

void RtmpSocket::onReadyRead() {
    if (!m_held) {
        drain(sliceMs);
    }
}

// Handles what has arrived for one slice of time, then lets the event loop
// turn before going on: a peer that floods us must not keep the thread
// from everything else.
void RtmpSocket::drain(qint64 budgetMs) {
    QPointer<RtmpSocket> alive(this);
    QElapsedTimer slice;
    slice.start();
    while (alive && !m_finished) {
        if (slice.elapsed() >= budgetMs) {
            if (m_inboxNext < m_inbox.size() || (!m_held && m_socket->bytesAvailable() > 0)) {
                drainLater();
            }
            return;
        }
        if (m_inboxNext == m_inbox.size()) {
            if (m_held || m_socket->bytesAvailable() <= 0 || !readSome()) {
                return;
            }
            continue;
        }
        const RtmpMessage message = std::move(m_inbox[m_inboxNext++]);
        if (m_inboxNext == m_inbox.size()) {
            // Handled to its end: it goes now, not at the next read.
            m_inbox = {};
            m_inboxNext = 0;
        }
        handleControl(message);
    }
}

void RtmpSocket::drainLater() {
    if (m_drainQueued) {
        return;
    }
    m_drainQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_drainQueued = false;
            drain(sliceMs);
        },
        Qt::QueuedConnection);
}

// Reads one piece of input into the handshake or the chunk stream; false
// when the connection ended or waits for more.
bool RtmpSocket::readSome() {
    QPointer<RtmpSocket> alive(this);
    // Sized to what is there: a read of the whole slice would allocate it
    // for the one small message that usually waits.
    QByteArray bytes = m_socket->read(qMin(m_socket->bytesAvailable(), readSliceBytes));
    m_received += quint64(bytes.size());
    if (!m_ready) {
        m_handshakeInput += bytes;
        const QByteArray reply = m_handshake.consume(m_handshakeInput);
        if (m_handshake.hasFailed()) {
            fail(m_handshake.error());
            return false;
        }
        if (!reply.isEmpty()) {
            write(reply);
        }
        if (!m_handshake.isDone()) {
            return true;
        }
        m_ready = true;
        m_handshakeTimer.stop();
        bytes = std::exchange(m_handshakeInput, {});
        // Larger chunks than the default cut the header overhead of media.
        write(m_chunks.encode(m_chunks.setOutChunkSize(ourChunkSize)));
        emit ready();
        if (!alive || m_finished) {
            return false;
        }
    }
    if (!m_chunks.feed(bytes)) {
        fail(m_chunks.error());
        return false;
    }
    if (m_peerWindow > 0 && m_received - m_acknowledged >= m_peerWindow) {
        m_acknowledged = m_received;
        send(RtmpMessage::controlU32(RtmpMessage::Acknowledgement, quint32(m_received)));
    }
    m_inbox = m_chunks.takeMessages();
    m_inboxNext = 0;
    return true;
}

void RtmpSocket::handleControl(const RtmpMessage& message) {
    switch (message.type) {
    case RtmpMessage::WindowAckSize:
        if (message.payload.size() >= 4) {
            m_peerWindow = qFromBigEndian<quint32>(message.payload.constData());
        }
        return;
    case RtmpMessage::SetPeerBandwidth:
        // The peer limits what we send; answering with our window is what
        // it expects, once per distinct value.
        if (message.payload.size() >= 4) {
            const quint32 window = qFromBigEndian<quint32>(message.payload.constData());
            if (window != m_sentWindow) {
                m_sentWindow = window;
                send(RtmpMessage::controlU32(RtmpMessage::WindowAckSize, window));
            }
        }
        return;
    case RtmpMessage::Acknowledgement:
        return;
    case RtmpMessage::UserControl:
        if (message.payload.size() >= 6 &&
            qFromBigEndian<quint16>(message.payload.constData()) == PingRequest) {
            send(RtmpMessage::userControl(
                PingResponse, qFromBigEndian<quint32>(message.payload.constData() + 2)));
            return;
        }
        break;
    default:
        break;
    }
    emit messageReceived(message);
}

} // namespace rtmp
