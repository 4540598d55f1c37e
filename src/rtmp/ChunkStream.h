#pragma once

#include "RtmpMessage.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace rtmp {

class ChunkedMessage;

// Splits outgoing messages into chunks and assembles incoming chunks into
// messages, for one direction pair of one connection. Set Chunk Size and
// Abort from the peer are applied here, in order, since they change how the
// very next chunk is read; every other message is handed up.
//
// Bounds against a hostile peer: one message may be at most
// Limits::maxMessageSize bytes, at most Limits::maxChunkStreams chunk
// streams may hold a partial message at a time, and the messages being
// assembled may declare at most Limits::maxPendingBytes together. Within
// those bounds a message's buffer is allocated at its declared length when
// its first chunk arrives, and chunk bodies are appended to it straight from
// the bytes fed, so assembling costs one copy of each byte whatever the chunk
// size. Only an incomplete chunk header is held back between feeds. The
// headers remembered per chunk stream id are bounded by the id space.
class ChunkStream {
public:
    struct Limits {
        quint32 maxMessageSize = 8 * 1024 * 1024;
        int maxChunkStreams = 256;
        qsizetype maxPendingBytes = 16 * 1024 * 1024;
    };
    static constexpr quint32 defaultChunkSize = 128;
    static constexpr quint32 maxChunkSize = 0x7FFFFFFF;

    ChunkStream() = default;
    explicit ChunkStream(const Limits& limits)
        : m_limits(limits) {}
    // It keeps pointers into its own tables.
    ChunkStream(const ChunkStream&) = delete;
    ChunkStream& operator=(const ChunkStream&) = delete;

    // Reads as many chunks as the bytes allow; a partial chunk waits for
    // more. False on a protocol violation, after which the stream is dead.
    bool feed(const char* data, qsizetype size);
    bool feed(const QByteArray& data) { return feed(data.constData(), data.size()); }
    QList<RtmpMessage> takeMessages();
    QString error() const { return m_error; }
    quint32 inChunkSize() const { return m_inChunkSize; }

    // Chunks one message on message.chunkStreamId.
    QByteArray encode(const RtmpMessage& message);
    // The same for a message chunked once for many streams: its shared
    // bytes when they were cut at this stream's chunk size.
    QByteArray encode(const ChunkedMessage& chunked);
    // Returns the Set Chunk Size message to send; chunks encoded after it
    // use the new size, so it must go out before them. It goes out itself at
    // the size the peer still reads.
    RtmpMessage setOutChunkSize(quint32 size);
    quint32 outChunkSize() const { return m_outChunkSize; }

private:
    struct InState {
        quint32 timestamp = 0;
        quint32 timestampField = 0; // delta (or absolute after format 0) reused by format 3
        quint32 length = 0;
        quint8 type = 0;
        quint32 streamId = 0;
        bool extended = false;
        bool assembling = false;
        QByteArray partial; // allocated at the declared length
        qsizetype received = 0;
    };
    struct OutState {
        quint32 timestamp = 0;
        quint32 timestampField = 0;
        quint32 length = 0;
        quint8 type = 0;
        quint32 streamId = 0;
        bool used = false;
    };

    friend class ChunkedMessage;

    static quint32 outChunkStreamId(const RtmpMessage& message);
    static QByteArray writeChunks(const RtmpMessage& message, quint32 csid, quint8 format,
                                  quint32 field, quint32 chunkSize);
    // Remembers the header just written, for the next one to be relative to.
    void sent(OutState& state, const RtmpMessage& message, quint32 field);

    // The longest chunk header: a 3-byte basic header, the 11-byte message
    // header and an extended timestamp.
    static constexpr int maxHeaderSize = 18;

    // Reads one chunk header and starts its body: the header's size, 0 when
    // more bytes are needed (nothing changes then), -1 on error.
    qsizetype readHeader(const char* p, qsizetype available);
    // Feeds bytes that start at a header held back from an earlier feed;
    // how many of `data` it used, or -1 on error.
    qsizetype completeHeader(const char* data, qsizetype size);
    void startBody(InState* state, quint32 csid);
    bool finishChunk();
    bool deliver(quint32 csid, InState& state);
    qsizetype failChunk(const QString& message);
    bool fail(const QString& message);
    static void writeBasicHeader(QByteArray& out, quint8 format, quint32 csid);

    Limits m_limits;
    char m_header[maxHeaderSize];
    qsizetype m_headerSize = 0;
    // The chunk whose body is being read and the stream of the last header
    // (both valid while no chunk stream is added, which only a header does).
    InState* m_body = nullptr;
    InState* m_last = nullptr;
    quint32 m_lastCsid = 0;
    quint32 m_bodyCsid = 0;
    qsizetype m_bodyLeft = 0;
    quint32 m_inChunkSize = defaultChunkSize;
    quint32 m_outChunkSize = defaultChunkSize;
    quint32 m_announcedFrom = 0; // the size before a change not yet announced
    qsizetype m_pendingBytes = 0;
    int m_assemblingStreams = 0;
    QHash<quint32, InState> m_in;
    QHash<quint32, OutState> m_out;
    QList<RtmpMessage> m_ready;
    QString m_error;
    bool m_dead = false;
};

// One message chunked for many connections, as a server sends a room's
// messages: the first chunk carries a full header, which depends on no
// earlier message, so every stream writing chunks of the same size sends
// the same bytes, encoded once.
class ChunkedMessage {
public:
    explicit ChunkedMessage(const RtmpMessage& message);
    const RtmpMessage& message() const { return m_message; }
    // Cut on first use; a stream with another chunk size has it cut again.
    const QByteArray& bytes(quint32 chunkSize) const;

private:
    RtmpMessage m_message;
    mutable quint32 m_chunkSize = 0;
    mutable QByteArray m_bytes;
};

} // namespace rtmp
