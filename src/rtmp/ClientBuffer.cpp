#include "ClientBuffer.h"

#include "FlvTags.h"
#include "RtmpMessage.h"

#include <algorithm>

namespace rtmp {

namespace {
// A jump back of more than this, or forward of more than the second, is a
// new timeline rather than out-of-order or late media.
constexpr qint64 backwardJumpMs = 1000;
constexpr qint64 forwardJumpMs = 10000;
} // namespace

namespace {
bool isSequenceHeader(const ClientBuffer::Media& media) {
    return rtmp::isSequenceHeader(media.type, media.payload);
}
bool isKeyFrame(const ClientBuffer::Media& media) {
    return isVideoKeyFrame(media.type, media.payload);
}
} // namespace

void ClientBuffer::push(Media media, qint64 now) {
    qint64 mapped = qint64(media.timestamp) + m_offset;
    if (m_started && (mapped + backwardJumpMs < m_lastIn || mapped > m_lastIn + forwardJumpMs)) {
        m_offset = m_lastIn - qint64(media.timestamp);
        mapped = m_lastIn;
    }
    m_started = true;
    m_lastIn = std::max(m_lastIn, mapped);
    media.timestamp = quint32(mapped);
    m_heldBytes += media.payload.size();
    insert(std::move(media));
    if (m_heldBytes > maxHeldBytes) {
        // Keep the newest key frame on; if there is none, keep nothing.
        auto key = std::find_if(m_held.rbegin(), m_held.rend(), isKeyFrame);
        dropBefore(key == m_held.rend() ? m_held.end() : std::prev(key.base()));
        if (m_playing && !m_held.empty()) {
            m_clockTimestamp = m_held.front().timestamp;
            m_clockStart = now;
        }
    }
}

void ClientBuffer::insert(Media media) {
    // Media mostly arrives in order: search from the back.
    auto at = m_held.end();
    while (at != m_held.begin() && std::prev(at)->timestamp > media.timestamp) {
        --at;
    }
    m_held.insert(at, std::move(media));
}

bool ClientBuffer::takeFull(qint64 now) {
    if (m_playing || m_held.empty() ||
        m_held.back().timestamp - m_held.front().timestamp < m_bufferTime) {
        return false;
    }
    m_playing = true;
    m_ranDry = false;
    m_clockTimestamp = m_held.front().timestamp;
    m_clockStart = now;
    return true;
}

qint64 ClientBuffer::playPosition(qint64 now) const {
    return m_clockTimestamp + (now - m_clockStart);
}

std::optional<ClientBuffer::Media> ClientBuffer::takeDue(qint64 now) {
    if (!m_playing) {
        return std::nullopt;
    }
    trim(now);
    if (m_held.empty() || m_held.front().timestamp > playPosition(now)) {
        return std::nullopt;
    }
    Media media = std::move(m_held.front());
    m_held.pop_front();
    m_heldBytes -= media.payload.size();
    if (m_held.empty()) {
        m_ranDry = true;
    }
    return media;
}

bool ClientBuffer::takeEmpty() {
    if (!m_playing || !m_held.empty() || !m_ranDry) {
        return false;
    }
    m_playing = false;
    m_ranDry = false;
    return true;
}

quint32 ClientBuffer::length(qint64 now) const {
    if (m_held.empty()) {
        return 0;
    }
    const qint64 from = m_playing ? std::max<qint64>(playPosition(now), m_held.front().timestamp)
                                  : m_held.front().timestamp;
    return quint32(std::max<qint64>(0, m_held.back().timestamp - from));
}

qint64 ClientBuffer::nextDue(qint64 now) const {
    if (!m_playing || m_held.empty()) {
        return -1;
    }
    return std::max<qint64>(0, m_held.front().timestamp - playPosition(now));
}

void ClientBuffer::trim(qint64 now) {
    if (m_maxBufferTime == 0 || m_held.empty() || length(now) <= m_maxBufferTime) {
        return;
    }
    const qint64 cut = qint64(m_held.back().timestamp) - m_maxBufferTime;
    const bool hasVideo = std::any_of(m_held.begin(), m_held.end(), [](const Media& m) {
        return m.type == RtmpMessage::Video && !isSequenceHeader(m);
    });
    // Video can only resume at a key frame; without one late enough, wait
    // for the next rather than break the picture.
    auto keep = std::find_if(m_held.begin(), m_held.end(), [&](const Media& m) {
        return m.timestamp >= cut && (!hasVideo || isKeyFrame(m));
    });
    if (keep == m_held.end()) {
        return;
    }
    m_clockTimestamp = keep->timestamp;
    m_clockStart = now;
    dropBefore(keep);
}

void ClientBuffer::dropBefore(std::deque<Media>::iterator keep) {
    std::deque<Media> kept;
    for (auto it = m_held.begin(); it != keep; ++it) {
        if (isSequenceHeader(*it)) {
            kept.push_back(std::move(*it));
        } else {
            m_heldBytes -= it->payload.size();
        }
    }
    // The configurations kept are older than the rest, so they are released
    // first and the decoder can take what follows.
    kept.insert(kept.end(), std::make_move_iterator(keep), std::make_move_iterator(m_held.end()));
    m_held = std::move(kept);
}

void ClientBuffer::clear() {
    m_held.clear();
    m_heldBytes = 0;
    m_playing = false;
    m_ranDry = false;
    m_started = false;
    m_offset = 0;
    m_lastIn = 0;
}

} // namespace rtmp
