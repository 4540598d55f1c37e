#include "ChunkStream.h"

#include <QtEndian>

namespace rtmp {

namespace {
constexpr quint32 extendedMarker = 0xFFFFFF;

quint32 readU24(const char* p) {
    return (quint32(quint8(p[0])) << 16) | (quint32(quint8(p[1])) << 8) | quint8(p[2]);
}

void appendU24(QByteArray& out, quint32 value) {
    out.append(char((value >> 16) & 0xFF));
    out.append(char((value >> 8) & 0xFF));
    out.append(char(value & 0xFF));
}

void appendU32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}
} // namespace

int ChunkStream::failChunk(const QString& message) {
    fail(message);
    return -1;
}

bool ChunkStream::fail(const QString& message) {
    m_dead = true;
    if (m_error.isEmpty()) {
        m_error = message;
    }
    return false;
}

bool ChunkStream::feed(const char* data, qsizetype size) {
    if (m_dead) {
        return false;
    }
    m_buffer.append(data, size);
    int result;
    while ((result = readChunk()) == 1) {
    }
    m_buffer.remove(0, m_offset);
    m_offset = 0;
    return result == 0;
}

QList<RtmpMessage> ChunkStream::takeMessages() {
    return std::exchange(m_ready, {});
}

int ChunkStream::readChunk() {
    const char* p = m_buffer.constData() + m_offset;
    const qsizetype available = m_buffer.size() - m_offset;
    if (available < 1) {
        return 0;
    }
    const quint8 format = quint8(p[0]) >> 6;
    quint32 csid = quint8(p[0]) & 0x3F;
    qsizetype pos = 1;
    if (csid == 0) {
        if (available < 2) {
            return 0;
        }
        csid = 64 + quint8(p[1]);
        pos = 2;
    } else if (csid == 1) {
        if (available < 3) {
            return 0;
        }
        csid = 64 + quint8(p[1]) + 256 * quint32(quint8(p[2]));
        pos = 3;
    }

    static constexpr int headerSizes[4] = {11, 7, 3, 0};
    if (available < pos + headerSizes[format]) {
        return 0;
    }
    auto found = m_in.find(csid);
    if (found == m_in.end()) {
        if (format > 1) {
            return failChunk(
                QStringLiteral("chunk stream %1 starts without a full header").arg(csid));
        }
        if (m_in.size() >= m_limits.maxChunkStreams) {
            return failChunk(
                QStringLiteral("more than %1 chunk streams").arg(m_limits.maxChunkStreams));
        }
    }
    // Work on a copy so that a chunk that has not fully arrived yet leaves
    // the stored state as it was.
    InState state = found == m_in.end() ? InState() : *found;

    quint32 field = state.timestampField;
    bool extended = state.extended;
    if (format <= 2) {
        field = readU24(p + pos);
        extended = field == extendedMarker;
    }
    if (format <= 1) {
        const quint32 length = readU24(p + pos + 3);
        if (state.assembling && length != state.length) {
            return failChunk(
                QStringLiteral("message length changed inside a message on chunk stream %1")
                    .arg(csid));
        }
        state.length = length;
        state.type = quint8(p[pos + 6]);
    }
    if (format == 0) {
        state.streamId = qFromLittleEndian<quint32>(p + pos + 7);
    }
    pos += headerSizes[format];
    if (extended) {
        if (available < pos + 4) {
            return 0;
        }
        field = qFromBigEndian<quint32>(p + pos);
        pos += 4;
    }
    if (format <= 1) {
        state.started = true;
    }
    if (!state.started) {
        return failChunk(QStringLiteral("chunk stream %1 starts without a full header").arg(csid));
    }

    if (state.length > m_limits.maxMessageSize) {
        return failChunk(QStringLiteral("message of %1 bytes exceeds the limit of %2")
                             .arg(state.length)
                             .arg(m_limits.maxMessageSize));
    }
    const bool newMessage = !state.assembling;
    const qsizetype have = state.partial.size();
    const qsizetype take = qMin<qsizetype>(m_inChunkSize, qsizetype(state.length) - have);
    if (newMessage && m_pendingBytes + state.length > m_limits.maxPendingBytes) {
        return failChunk(QStringLiteral("messages being assembled exceed %1 bytes")
                             .arg(m_limits.maxPendingBytes));
    }
    if (available < pos + take) {
        return 0;
    }

    // The chunk is complete: commit.
    if (newMessage) {
        if (format == 0) {
            state.timestamp = field;
        } else {
            state.timestamp += field;
        }
        state.timestampField = field;
        state.extended = extended;
        state.assembling = true;
        m_pendingBytes += state.length;
    }
    state.partial.append(p + pos, take);
    m_offset += pos + take;

    InState& stored = m_in[csid];
    stored = std::move(state);
    if (stored.partial.size() == qsizetype(stored.length)) {
        return deliver(csid, stored) ? 1 : -1;
    }
    return 1;
}

bool ChunkStream::deliver(quint32 csid, InState& state) {
    RtmpMessage message;
    message.type = state.type;
    message.timestamp = state.timestamp;
    message.streamId = state.streamId;
    message.chunkStreamId = csid;
    message.payload = std::exchange(state.partial, {});
    m_pendingBytes -= state.length;
    state.assembling = false;

    if (message.type == RtmpMessage::SetChunkSize) {
        if (message.payload.size() < 4) {
            return fail(QStringLiteral("short Set Chunk Size"));
        }
        const quint32 size = qFromBigEndian<quint32>(message.payload.constData());
        if (size < 1 || size > maxChunkSize) {
            return fail(QStringLiteral("invalid chunk size %1").arg(size));
        }
        m_inChunkSize = size;
        return true;
    }
    if (message.type == RtmpMessage::Abort) {
        if (message.payload.size() < 4) {
            return fail(QStringLiteral("short Abort"));
        }
        const quint32 target = qFromBigEndian<quint32>(message.payload.constData());
        auto it = m_in.find(target);
        if (it != m_in.end() && it->assembling) {
            m_pendingBytes -= it->length;
            it->partial.clear();
            it->assembling = false;
        }
        return true;
    }
    m_ready.append(std::move(message));
    return true;
}

void ChunkStream::writeBasicHeader(QByteArray& out, quint8 format, quint32 csid) {
    if (csid < 64) {
        out.append(char((format << 6) | csid));
    } else if (csid < 320) {
        out.append(char(format << 6));
        out.append(char(csid - 64));
    } else {
        out.append(char((format << 6) | 1));
        out.append(char((csid - 64) & 0xFF));
        out.append(char((csid - 64) >> 8));
    }
}

QByteArray ChunkStream::encode(const RtmpMessage& message) {
    const quint32 csid = outChunkStreamId(message);
    OutState& state = m_out[csid];
    const quint32 length = quint32(message.payload.size());

    quint8 format = 0;
    quint32 field = message.timestamp;
    if (state.used && state.streamId == message.streamId && message.timestamp >= state.timestamp) {
        field = message.timestamp - state.timestamp;
        if (state.length != length || state.type != message.type) {
            format = 1;
        } else if (field != state.timestampField) {
            format = 2;
        } else {
            format = 3;
        }
    }
    QByteArray out = writeChunks(message, csid, format, field, m_outChunkSize);
    sent(state, message, field);
    return out;
}

QByteArray ChunkStream::encode(const ChunkedMessage& chunked) {
    const RtmpMessage& message = chunked.message();
    QByteArray out = chunked.bytes(m_outChunkSize);
    sent(m_out[outChunkStreamId(message)], message, message.timestamp);
    return out;
}

quint32 ChunkStream::outChunkStreamId(const RtmpMessage& message) {
    return qBound<quint32>(2, message.chunkStreamId, 65599);
}

QByteArray ChunkStream::writeChunks(const RtmpMessage& message, quint32 csid, quint8 format,
                                    quint32 field, quint32 chunkSize) {
    const bool extended = field >= extendedMarker;
    QByteArray out;
    out.reserve(message.payload.size() + 18 + message.payload.size() / chunkSize * 5);
    writeBasicHeader(out, format, csid);
    if (format <= 2) {
        appendU24(out, extended ? extendedMarker : field);
    }
    if (format <= 1) {
        appendU24(out, quint32(message.payload.size()));
        out.append(char(message.type));
    }
    if (format == 0) {
        char bytes[4];
        qToLittleEndian(message.streamId, bytes);
        out.append(bytes, 4);
    }
    if (extended) {
        appendU32(out, field);
    }

    qsizetype written = 0;
    while (true) {
        const qsizetype take = qMin<qsizetype>(chunkSize, message.payload.size() - written);
        out.append(message.payload.constData() + written, take);
        written += take;
        if (written >= message.payload.size()) {
            break;
        }
        writeBasicHeader(out, 3, csid);
        if (extended) {
            appendU32(out, field);
        }
    }
    return out;
}

void ChunkStream::sent(OutState& state, const RtmpMessage& message, quint32 field) {
    state.used = true;
    state.timestamp = message.timestamp;
    state.timestampField = field;
    state.length = quint32(message.payload.size());
    state.type = message.type;
    state.streamId = message.streamId;
    // The announcement itself went out at the old size, which is the size
    // the peer still reads it with.
    if (message.type == RtmpMessage::SetChunkSize && message.payload.size() >= 4) {
        m_outChunkSize =
            qBound<quint32>(1, qFromBigEndian<quint32>(message.payload.constData()), maxChunkSize);
    }
}

RtmpMessage ChunkStream::setOutChunkSize(quint32 size) {
    return RtmpMessage::controlU32(RtmpMessage::SetChunkSize,
                                   qBound<quint32>(1, size, maxChunkSize));
}

ChunkedMessage::ChunkedMessage(const RtmpMessage& message)
    : m_message(message) {}

const QByteArray& ChunkedMessage::bytes(quint32 chunkSize) const {
    if (chunkSize != m_chunkSize) {
        m_chunkSize = chunkSize;
        m_bytes = ChunkStream::writeChunks(m_message, ChunkStream::outChunkStreamId(m_message), 0,
                                           m_message.timestamp, chunkSize);
    }
    return m_bytes;
}

} // namespace rtmp
