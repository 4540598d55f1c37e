#include "SendBacklog.h"

#include <algorithm>

namespace media {

qint64 SendBacklog::wireBytes(qsizetype bodyBytes) {
    // A full header, then one byte per further chunk of 4096.
    constexpr qint64 headerBytes = 12;
    constexpr qint64 chunkSize = 4096;
    return headerBytes + bodyBytes + std::max<qint64>(0, bodyBytes - 1) / chunkSize;
}

void SendBacklog::sent(quint32 timestamp, qsizetype bodyBytes) {
    const qint64 bytes = wireBytes(bodyBytes);
    m_messages.push_back({timestamp, bytes});
    m_bytes += bytes;
}

qint64 SendBacklog::waitingMs(qint64 queuedBytes) {
    // What is queued is the tail of what was sent.
    while (!m_messages.empty() && m_bytes - m_messages.front().bytes >= queuedBytes) {
        m_bytes -= m_messages.front().bytes;
        m_messages.pop_front();
    }
    if (m_messages.empty() || queuedBytes <= 0) {
        return 0;
    }
    return std::max<qint64>(0, qint64(m_messages.back().timestamp) -
                                   qint64(m_messages.front().timestamp));
}

void SendBacklog::clear() {
    m_messages.clear();
    m_bytes = 0;
}

} // namespace media
