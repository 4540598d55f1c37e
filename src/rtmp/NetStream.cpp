/*
 * Turns one message stream of a connection into signals and commands. The constructor asks the
 * server for a stream id; actions requested earlier wait and run in order once the id is attached.
 * Incoming audio and video pass through the buffer, and releaseDue() emits them when their time on
 * the stream's clock has come, while data and status go straight out. The connection feeds in
 * messages and events and reports its own loss; a nonzero m_streamId marks the stream as usable.
 */
#include "NetStream.h"

#include "Command.h"
#include "NetConnection.h"
#include "StatusCodes.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNetStream, "brizzolan.rtmp.stream")

namespace rtmp {

namespace {
// Media due at once (a backlog, or a peer's stamps all alike) leaves over
// several turns of the event loop; the release timer brings the rest.
constexpr int maxReleasedPerTurn = 256;
} // namespace

NetStream::NetStream(NetConnection* connection, QObject* parent)
    : QObject(parent)
    , m_connection(connection) {
    m_clock.start();
    m_releaseTimer.setSingleShot(true);
    m_releaseTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_releaseTimer, &QTimer::timeout, this, &NetStream::releaseDue);
    if (!connection || !connection->isConnected()) {
        qCWarning(lcNetStream) << "a stream needs a connected NetConnection";
        return;
    }
    // The answer may come after the stream has been deleted, so the handler holds a QPointer and
    // not a bare this.
    QPointer<NetStream> self(this);
    connection->call("createStream", {}, [self](bool ok, const QList<AmfValue>& values) {
        if (!self) {
            return;
        }
        const double id = values.value(0).toNumber(0);
        // The range test must precede the cast, as quint32 cannot hold more than 0xFFFFFFFF. Zero
        // is refused because m_streamId uses it for "no stream".
        if (!ok || id < 1 || id > 0xFFFFFFFF || !self->m_connection) {
            emit self->status(status::streamFailed,
                              statusInfo(status::streamFailed, "error", "createStream refused"));
            return;
        }
        self->m_streamId = quint32(id);
        // Attached before ready() and before the waiting commands go out, so that what the server
        // sends on this stream in return finds it.
        self->m_connection->attach(self->m_streamId, self);
        emit self->ready(self->m_streamId);
        // The list is emptied first, so an action that ends in close() or adds another one does
        // not change the list being walked.
        for (const auto& action : std::exchange(self->m_waiting, {})) {
            action();
        }
    });
}

NetStream::~NetStream() {
    // Only the local entry is removed here; close() is what tells the server.
    if (m_connection && m_streamId != 0) {
        m_connection->detach(m_streamId);
    }
}

void NetStream::whenReady(std::function<void()> action) {
    if (m_streamId != 0) {
        action();
    } else {
        m_waiting.append(std::move(action));
    }
}

void NetStream::sendCommand(const QString& name, const QList<AmfValue>& arguments) {
    if (!m_connection) {
        return;
    }
    m_connection->send(Command{name, 0, AmfValue::null(), arguments}.encode(
        m_streamId, RtmpMessage::StreamCommandChunkStream));
}

void NetStream::setBufferTime(quint32 milliseconds) {
    m_buffer.setBufferTime(milliseconds);
    // The time is read when the action runs, so if it changes while the id is awaited, the server
    // hears the latest value.
    whenReady([this] {
        if (m_connection) {
            m_connection->send(
                RtmpMessage::userControl(SetBufferLength, m_streamId, m_buffer.bufferTime()));
        }
    });
    // A changed buffer time can make held media due now, or move the moment the timer should fire.
    releaseDue();
}

void NetStream::setMaxBufferTime(quint32 milliseconds) {
    m_buffer.setMaxBufferTime(milliseconds);
    releaseDue();
}

quint32 NetStream::bufferLength() const {
    return m_buffer.length(m_clock.elapsed());
}

void NetStream::play(const QString& name, double start) {
    // Old media goes at once, even if the command itself still has to wait for the id.
    dropBuffer();
    whenReady([this, name, start] {
        if (m_connection) {
            // Sent ahead of the play command, so the server knows the buffer length when it
            // starts.
            m_connection->send(
                RtmpMessage::userControl(SetBufferLength, m_streamId, m_buffer.bufferTime()));
        }
        sendCommand("play", {name, start});
    });
}

void NetStream::receiveAudio(bool on) {
    whenReady([this, on] { sendCommand("receiveAudio", {on}); });
}

void NetStream::receiveVideo(bool on) {
    whenReady([this, on] { sendCommand("receiveVideo", {on}); });
}

void NetStream::publish(const QString& name, const QString& type) {
    whenReady([this, name, type] { sendCommand("publish", {name, type}); });
}

void NetStream::sendMedia(quint8 type, quint32 csid, quint32 timestamp, const QByteArray& payload) {
    whenReady([this, type, csid, timestamp, payload] {
        if (!m_connection) {
            return;
        }
        RtmpMessage message;
        message.type = type;
        message.chunkStreamId = csid;
        message.streamId = m_streamId;
        message.timestamp = timestamp;
        message.payload = payload;
        m_connection->send(message);
    });
}

void NetStream::sendAudio(quint32 timestamp, const QByteArray& payload) {
    sendMedia(RtmpMessage::Audio, RtmpMessage::AudioChunkStream, timestamp, payload);
}

void NetStream::sendVideo(quint32 timestamp, const QByteArray& payload) {
    sendMedia(RtmpMessage::Video, RtmpMessage::VideoChunkStream, timestamp, payload);
}

void NetStream::sendData(quint32 timestamp, const QByteArray& payload) {
    sendMedia(RtmpMessage::Amf0Data, RtmpMessage::DataChunkStream, timestamp, payload);
}

void NetStream::close() {
    // Actions still waiting are dropped, so a play() requested before the id came is not sent
    // after close().
    m_waiting.clear();
    dropBuffer();
    if (!m_connection || m_streamId == 0) {
        return;
    }
    // closeStream travels on the stream itself, deleteStream on stream 0 with the id as its
    // argument. Both need m_streamId, so it is reset last.
    sendCommand("closeStream", {});
    m_connection->call("deleteStream", {double(m_streamId)});
    m_connection->detach(m_streamId);
    m_streamId = 0;
}

void NetStream::dropBuffer() {
    m_buffer.clear();
    m_releaseTimer.stop();
    // Tells a releaseDue() further up the call stack that its buffer was dropped by a handler.
    ++m_bufferGeneration;
}

void NetStream::hold(quint8 type, quint32 timestamp, const QByteArray& payload) {
    m_buffer.push({type, timestamp, payload}, m_clock.elapsed());
    releaseDue();
}

// Emits what is due, in order. Every emit may run a handler that drops the
// buffer, plays again or deletes this stream, so each is checked after.
void NetStream::releaseDue() {
    QPointer<NetStream> self(this);
    const quint64 generation = m_bufferGeneration;
    // The pointer is tested first, because the member may not be read once the stream is gone.
    const auto startedOver = [&] { return !self || m_bufferGeneration != generation; };
    if (m_buffer.takeFull(m_clock.elapsed())) {
        emit status("NetStream.Buffer.Full",
                    statusInfo("NetStream.Buffer.Full", "status", "buffer full"));
        if (startedOver()) {
            return;
        }
    }
    // Sound nobody hears waits for the picture after it, so that both leave
    // in one turn rather than the sound in a turn of its own.
    const bool waitForPicture = !m_audioHeard && m_buffer.nextVideoDue(m_clock.elapsed()) > 0;
    for (int released = 0; !waitForPicture && released < maxReleasedPerTurn; ++released) {
        // The clock is read again on each round, so media that falls due while a handler runs can
        // still leave in this turn.
        auto media = m_buffer.takeDue(m_clock.elapsed());
        if (!media) {
            break;
        }
        // hold() is called for audio and video alone, so what is not audio is video.
        if (media->type == RtmpMessage::Audio) {
            emit audioReceived(media->timestamp, media->payload);
        } else {
            emit videoReceived(media->timestamp, media->payload);
        }
        if (startedOver()) {
            return;
        }
    }
    if (m_buffer.takeEmpty()) {
        emit status("NetStream.Buffer.Empty",
                    statusInfo("NetStream.Buffer.Empty", "status", "buffer empty"));
        if (startedOver()) {
            return;
        }
    }
    const qint64 now = m_clock.elapsed();
    // While the sound is not heard, the timer aims at the next picture, matching the wait above. A
    // negative value stops the timer.
    const qint64 due = m_audioHeard ? m_buffer.nextDue(now) : m_buffer.nextVideoDue(now);
    if (due < 0) {
        m_releaseTimer.stop();
    } else {
        // The cap of 60000 ms keeps the cast to int in range. A longer wait just wakes early and
        // is set again: 90000 ms becomes 60000 and then about 30000.
        m_releaseTimer.start(int(std::min<qint64>(due, 60000)));
    }
}

void NetStream::connectionLost() {
    dropBuffer();
    // With the pointer and the id cleared, later commands are dropped or queued, and the
    // destructor has nothing to detach.
    m_connection = nullptr;
    m_streamId = 0;
    m_waiting.clear();
}

void NetStream::handleMessage(const RtmpMessage& message) {
    switch (message.type) {
    case RtmpMessage::Audio:
    case RtmpMessage::Video:
        hold(message.type, message.timestamp, message.payload);
        return;
    case RtmpMessage::Amf0Data:
        // Data does not pass through the buffer, so it can reach the receiver ahead of media with
        // an earlier timestamp.
        emit dataReceived(message.timestamp, message.payload);
        return;
    case RtmpMessage::Amf3Data:
        // Without the format byte, receivers get plain AMF0 values for both types. mid(1) of an
        // empty payload is just empty.
        emit dataReceived(message.timestamp, message.payload.mid(1));
        return;
    case RtmpMessage::Amf0Command:
    case RtmpMessage::Amf3Command: {
        const auto command = Command::decode(message);
        // Only onStatus is passed on; other commands and unreadable ones are ignored.
        if (command && command->name == QLatin1String("onStatus")) {
            const AmfValue info = command->arguments.value(0);
            emit status(info["code"].toString(), info);
        }
        return;
    }
    default:
        return;
    }
}

void NetStream::handleUserControl(quint16 event) {
    emit streamEvent(event);
}

} // namespace rtmp
