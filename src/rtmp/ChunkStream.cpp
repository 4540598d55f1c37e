/*
 * Turns incoming bytes into RTMP messages and outgoing messages into chunks. On input, feed
 * alternates between a header, parsed by readHeader, and a body copied into its message's buffer;
 * a completed message goes to deliver, which applies it to the reader or queues it for
 * takeMessages. On output, encode picks a header relative to the previous message on the same
 * chunk stream, writeChunks cuts the payload, and sent records what the next header is compared
 * with. Reading and writing keep separate tables and chunk sizes. After a violation feed refuses
 * further input.
 */
#include "ChunkStream.h"

#include <QtEndian>

#include <cstring>

namespace rtmp {

namespace {
constexpr quint32 extendedMarker = 0xFFFFFF;

// The quint8 casts matter where char is signed: a byte of 0x80 would otherwise sign-extend and set
// the upper bits of the result.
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

qsizetype ChunkStream::failChunk(const QString& message) {
    fail(message);
    return -1;
}

// Keeps the first message if called again, and returns false so that callers can return the call
// itself. Messages completed earlier stay in m_ready and can still be taken.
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
    qsizetype pos = 0;
    while (true) {
        // Comes before the end-of-input test so that a message of length 0, whose body needs no
        // bytes, is delivered even when its header ends the input.
        if (m_body) {
            const qsizetype take = qMin(m_bodyLeft, size - pos);
            std::memcpy(m_body->partial.data() + m_body->received, data + pos, size_t(take));
            m_body->received += take;
            pos += take;
            m_bodyLeft -= take;
            if (m_bodyLeft > 0) {
                return true;
            }
            if (!finishChunk()) {
                return false;
            }
        }
        if (pos == size) {
            return true;
        }
        // The usual chunk at small chunk sizes continues the message just
        // read with a one-byte header.
        if (m_last && m_last->assembling && !m_last->extended && m_lastCsid < 64 &&
            m_headerSize == 0 && quint8(data[pos]) == (0xC0 | m_lastCsid)) {
            startBody(m_last, m_lastCsid);
            ++pos;
            continue;
        }
        qsizetype used;
        if (m_headerSize > 0) {
            used = completeHeader(data + pos, size - pos);
        } else {
            used = readHeader(data + pos, size - pos);
            if (used == 0) {
                // Shorter than the longest header, so it fits.
                used = size - pos;
                std::memcpy(m_header, data + pos, size_t(used));
                m_headerSize = used;
            }
        }
        if (used < 0) {
            return false;
        }
        pos += used;
    }
}

// Copies as much as could complete the header, then reports only what belonged to it. With 5 bytes
// held of a 12-byte header and 20 fed, 13 are copied but 12 - 5 = 7 are used; feed reads the other
// 6 again as body.
qsizetype ChunkStream::completeHeader(const char* data, qsizetype size) {
    const qsizetype held = m_headerSize;
    const qsizetype added = qMin<qsizetype>(maxHeaderSize - held, size);
    std::memcpy(m_header + held, data, size_t(added));
    const qsizetype headerSize = readHeader(m_header, held + added);
    if (headerSize < 0) {
        return -1;
    }
    if (headerSize == 0) {
        m_headerSize = held + added;
        return added;
    }
    // Fewer bytes than `held` did not make a header before.
    m_headerSize = 0;
    return headerSize - held;
}

QList<RtmpMessage> ChunkStream::takeMessages() {
    return std::exchange(m_ready, {});
}

qsizetype ChunkStream::readHeader(const char* p, qsizetype available) {
    if (available < 1) {
        return 0;
    }
    // The top two bits are the format, the low six the id. Ids 0 and 1 there mean that one or two
    // more bytes hold the id less 64, low byte first: 0x01 0x00 0x01 is 64 + 0 + 256 = 320.
    const quint8 format = quint8(p[0]) >> 6;
    quint32 csid = quint8(p[0]) & 0x3F;
    qsizetype basic = 1;
    if (csid == 0) {
        if (available < 2) {
            return 0;
        }
        csid = 64 + quint8(p[1]);
        basic = 2;
    } else if (csid == 1) {
        if (available < 3) {
            return 0;
        }
        csid = 64 + quint8(p[1]) + 256 * quint32(quint8(p[2]));
        basic = 3;
    }

    static constexpr int headerSizes[4] = {11, 7, 3, 0};
    if (available < basic + headerSizes[format]) {
        return 0;
    }
    // Nothing is stored until the whole header has arrived. Chunks of one
    // message mostly follow each other, so the last stream is kept at hand.
    InState* found = csid == m_lastCsid ? m_last : nullptr;
    if (!found) {
        const auto it = m_in.find(csid);
        found = it == m_in.end() ? nullptr : &*it;
    }
    const bool known = found != nullptr;
    // Formats 2 and 3 carry no length, so they need an earlier header to inherit it from. Format 1
    // may open a stream; its message stream id then stays 0 and its delta counts from 0.
    if (!known && format > 1) {
        return failChunk(QStringLiteral("chunk stream %1 starts without a full header").arg(csid));
    }
    const bool assembling = known && found->assembling;
    quint32 field = known ? found->timestampField : 0;
    bool extended = known && found->extended;
    quint32 length = known ? found->length : 0;
    if (format <= 2) {
        field = readU24(p + basic);
        extended = field == extendedMarker;
    }
    if (format <= 1) {
        length = readU24(p + basic + 3);
        // The buffer was allocated and m_pendingBytes charged at the first length; a larger one
        // would let feed copy past the end of the buffer.
        if (assembling && length != found->length) {
            return failChunk(
                QStringLiteral("message length changed inside a message on chunk stream %1")
                    .arg(csid));
        }
    }
    qsizetype headerSize = basic + headerSizes[format];
    // Also reached by format 3, which inherits the flag: its four timestamp bytes must be consumed
    // here or they would be read as body.
    if (extended) {
        if (available < headerSize + 4) {
            return 0;
        }
        field = qFromBigEndian<quint32>(p + headerSize);
        headerSize += 4;
    }
    if (length > m_limits.maxMessageSize) {
        return failChunk(QStringLiteral("message of %1 bytes exceeds the limit of %2")
                             .arg(length)
                             .arg(m_limits.maxMessageSize));
    }
    // An empty message is exempt because it completes at once and never stays partial.
    if (!assembling && length > 0 && m_assemblingStreams >= m_limits.maxChunkStreams) {
        return failChunk(QStringLiteral("more than %1 chunk streams hold a partial message")
                             .arg(m_limits.maxChunkStreams));
    }
    if (!assembling && m_pendingBytes + length > m_limits.maxPendingBytes) {
        return failChunk(QStringLiteral("messages being assembled exceed %1 bytes")
                             .arg(m_limits.maxPendingBytes));
    }

    // Inserting is harmless to m_body, which is null whenever a header is read, and m_last is set
    // again just below.
    if (!known) {
        found = &m_in[csid]; // may move the other streams' states
    }
    m_last = found;
    m_lastCsid = csid;
    InState& state = *found;
    if (format <= 1) {
        state.length = length;
        state.type = quint8(p[basic + 6]);
    }
    if (format == 0) {
        state.streamId = qFromLittleEndian<quint32>(p + basic + 7);
    }
    // Only the first chunk of a message moves the clock; a continuation repeats the field, and
    // adding it again would shift the timestamp.
    if (!assembling) {
        // Format 3 reuses the last field even if that was absolute: a format 0 message at 1000
        // followed by a format 3 one gives 2000. encode relies on the same rule.
        state.timestamp = format == 0 ? field : state.timestamp + field;
        state.timestampField = field;
        state.extended = extended;
        state.assembling = true;
        m_pendingBytes += length;
        ++m_assemblingStreams;
        // Allocated, not touched: pages are only used as bytes arrive.
        state.partial = QByteArray(qsizetype(length), Qt::Uninitialized);
        state.received = 0;
    }
    startBody(&state, csid);
    return headerSize;
}

// A 300-byte message at chunk size 128 is read as bodies of 128, 128 and 44. The size is looked up
// for each chunk, so a change applies to partly read messages too.
void ChunkStream::startBody(InState* state, quint32 csid) {
    m_body = state;
    m_bodyCsid = csid;
    m_bodyLeft = qMin<qsizetype>(m_inChunkSize, qsizetype(state->length) - state->received);
}

bool ChunkStream::finishChunk() {
    InState& state = *std::exchange(m_body, nullptr);
    if (state.received < qsizetype(state.length)) {
        return true;
    }
    return deliver(m_bodyCsid, state);
}

// Gives back the message's share of both limits before looking at its type, so control messages
// release theirs as well. Length, type and timestamp stay in the state for later headers to
// inherit.
bool ChunkStream::deliver(quint32 csid, InState& state) {
    RtmpMessage message;
    message.type = state.type;
    message.timestamp = state.timestamp;
    message.streamId = state.streamId;
    message.chunkStreamId = csid;
    message.payload = std::exchange(state.partial, {});
    m_pendingBytes -= state.length;
    state.assembling = false;
    --m_assemblingStreams;

    if (message.type == RtmpMessage::SetChunkSize) {
        if (message.payload.size() < 4) {
            return fail(QStringLiteral("short Set Chunk Size"));
        }
        const quint32 size = qFromBigEndian<quint32>(message.payload.constData());
        // At size 0 each body would be empty and no message with a payload would ever finish.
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
        // An unknown or idle target is ignored. Otherwise the partial bytes go, but the header
        // fields stay, so the next chunk there starts a new message relative to them.
        if (it != m_in.end() && it->assembling) {
            m_pendingBytes -= it->length;
            it->partial = QByteArray();
            it->assembling = false;
            --m_assemblingStreams;
        }
        return true;
    }
    m_ready.append(std::move(message));
    return true;
}

// Id 320 in format 3 becomes 0xC1 0x00 0x01, since 320 - 64 = 256 goes low byte first. readHeader
// undoes this.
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
    // Deltas are unsigned, so a timestamp that goes back needs a full header, as does a change of
    // message stream.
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
    quint32 chunkSize = m_outChunkSize;
    if (message.type == RtmpMessage::SetChunkSize && m_announcedFrom > 0) {
        // The peer reads the announcement at the size it announces a change from.
        chunkSize = std::exchange(m_announcedFrom, 0);
    }
    QByteArray out = writeChunks(message, csid, format, field, chunkSize);
    sent(state, message, field);
    return out;
}

// The shared bytes start with a full header, so they fit whatever was sent before. The state is
// still updated, with the absolute timestamp as field, because the next plain encode is relative
// to this message.
QByteArray ChunkStream::encode(const ChunkedMessage& chunked) {
    const RtmpMessage& message = chunked.message();
    QByteArray out = chunked.bytes(m_outChunkSize);
    sent(m_out[outChunkStreamId(message)], message, message.timestamp);
    return out;
}

// Ids 0 and 1 are taken by the longer basic header forms, and 65599 = 64 + 65535 is the largest
// that three bytes can hold.
quint32 ChunkStream::outChunkStreamId(const RtmpMessage& message) {
    return qBound<quint32>(2, message.chunkStreamId, 65599);
}

QByteArray ChunkStream::writeChunks(const RtmpMessage& message, quint32 csid, quint8 format,
                                    quint32 field, quint32 chunkSize) {
    // The marker value itself must go out extended too, as the reader takes 0xFFFFFF as the sign
    // that four more bytes follow.
    const bool extended = field >= extendedMarker;
    QByteArray out;
    // Only an estimate, since append grows the array if needed. 300 bytes at chunk size 128
    // reserve 300 + 18 + 2 * 5 = 328. chunkSize must not be 0.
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
    // The exit test sits after the append, so an empty payload still yields its header and a
    // payload that is an exact multiple of the chunk size gets no trailing one.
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

// Must run after the format is chosen, as it overwrites the values encode compares against.
void ChunkStream::sent(OutState& state, const RtmpMessage& message, quint32 field) {
    state.used = true;
    state.timestamp = message.timestamp;
    state.timestampField = field;
    state.length = quint32(message.payload.size());
    state.type = message.type;
    state.streamId = message.streamId;
}

RtmpMessage ChunkStream::setOutChunkSize(quint32 size) {
    // A second change before the first is announced keeps the older size, which is the one the
    // peer still reads at.
    if (m_announcedFrom == 0) {
        m_announcedFrom = m_outChunkSize;
    }
    m_outChunkSize = qBound<quint32>(1, size, maxChunkSize);
    return RtmpMessage::controlU32(RtmpMessage::SetChunkSize, m_outChunkSize);
}

ChunkedMessage::ChunkedMessage(const RtmpMessage& message)
    : m_message(message) {}

// Holds one cut at a time, so alternating sizes encode again on each call, and a call with another
// size replaces what an earlier returned reference shows.
const QByteArray& ChunkedMessage::bytes(quint32 chunkSize) const {
    if (chunkSize != m_chunkSize) {
        m_chunkSize = chunkSize;
        m_bytes = ChunkStream::writeChunks(m_message, ChunkStream::outChunkStreamId(m_message), 0,
                                           m_message.timestamp, chunkSize);
    }
    return m_bytes;
}

} // namespace rtmp
