#include "ClientBuffer.h"

#include "FlvTags.h"
#include "FreedMemory.h"
#include "RtmpMessage.h"

#include <algorithm>
#include <limits>

namespace rtmp {

namespace {
// A jump back of more than this, or forward of more than the second, is a
// new timeline rather than out-of-order or late media.
constexpr qint64 backwardJumpMs = 1000;
constexpr qint64 forwardJumpMs = 10000;
// Clearing a buffer that held more than this gives the pages back.
constexpr qsizetype giveBackAbove = 1024 * 1024;

qsizetype costOf(const QByteArray& payload) {
    return payload.size() + ClientBuffer::messageOverhead;
}

quint32 milliseconds(qint64 span) {
    return quint32(std::clamp<qint64>(span, 0, std::numeric_limits<quint32>::max()));
}
} // namespace

ClientBuffer::~ClientBuffer() {
    clear();
}

qint64 ClientBuffer::mapTimestamp(quint32 timestamp) {
    if (!m_started) {
        m_started = true;
        m_newestStamp = timestamp;
        m_newestMapped = timestamp;
        return m_newestMapped;
    }
    // The signed distance between two serial numbers.
    const qint64 step = qint32(timestamp - m_newestStamp);
    if (step < -backwardJumpMs || step > forwardJumpMs) {
        // A new timeline, continued from the newest media so far.
        m_newestStamp = timestamp;
        return m_newestMapped;
    }
    if (step > 0) {
        m_newestStamp = timestamp;
        m_newestMapped += step;
        return m_newestMapped;
    }
    return m_newestMapped + step;
}

void ClientBuffer::push(Media media, qint64 now) {
    if (!carriesCodecData(media.type, media.payload)) {
        return;
    }
    Held held;
    held.type = media.type;
    held.sequenceHeader = isSequenceHeader(media.type, media.payload);
    held.keyFrame = isVideoKeyFrame(media.type, media.payload);
    held.payload = std::move(media.payload);
    const qint64 at = mapTimestamp(media.timestamp);
    m_heldBytes += costOf(held.payload);
    if (held.keyFrame) {
        m_keyFrames.insert(at);
    }
    if (held.type == RtmpMessage::Video && !held.sequenceHeader) {
        ++m_heldVideo;
    }
    m_held.emplace(at, std::move(held));
    if (!m_playing) {
        const qint64 lead = at - now;
        m_mostPunctual = std::max(m_mostPunctual.value_or(lead), lead);
    }
    enforceBounds(now);
}

bool ClientBuffer::isOverBounds() const {
    return m_heldBytes > maxHeldBytes || heldMessages() > maxHeldMessages;
}

void ClientBuffer::enforceBounds(qint64 now) {
    if (!isOverBounds()) {
        return;
    }
    // Keep the newest key frame on; if there is none, or even that is too
    // much, keep nothing.
    dropBefore(m_keyFrames.empty() ? m_held.end() : m_held.lower_bound(*m_keyFrames.rbegin()));
    if (isOverBounds()) {
        dropBefore(m_held.end());
    }
    if (m_playing && !m_held.empty()) {
        m_clockTimestamp = m_held.begin()->first;
        m_clockStart = now;
    }
}

bool ClientBuffer::takeFull(qint64 now) {
    if (m_playing || m_held.empty() ||
        m_held.rbegin()->first - m_held.begin()->first < m_bufferTime) {
        return false;
    }
    m_playing = true;
    m_ranDry = false;
    // Play the buffer time behind the newest message, not behind the
    // oldest: the message that fills the buffer passes the mark by up to a
    // message's length, which would otherwise stay on as latency. If that
    // message came late (a busy turn of the event loop, a slow hop), its
    // delay would stay on too: start where the most punctual message held
    // leaves the buffer time after its arrival, a little ahead at most, so
    // that a link slower than the stream still plays what it buffered.
    const qint64 behindNewest = m_held.rbegin()->first - qint64(m_bufferTime);
    const qint64 behindPunctual =
        m_mostPunctual ? *m_mostPunctual + now - qint64(m_bufferTime) : behindNewest;
    m_clockTimestamp = std::max(m_held.begin()->first, std::clamp(behindPunctual, behindNewest,
                                                                  behindNewest + maxStartAdvance));
    m_clockStart = now;
    m_mostPunctual.reset();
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
    if (m_held.empty() || m_held.begin()->first > playPosition(now)) {
        return std::nullopt;
    }
    const auto front = m_held.begin();
    Media media{front->second.type, quint32(front->first), std::move(front->second.payload)};
    m_heldBytes -= costOf(media.payload);
    erase(front);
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
    const qint64 front = m_held.begin()->first;
    const qint64 from = m_playing ? std::max(playPosition(now), front) : front;
    return milliseconds(m_held.rbegin()->first - from);
}

qint64 ClientBuffer::nextDue(qint64 now) const {
    if (!m_playing || m_held.empty()) {
        return -1;
    }
    return std::max<qint64>(0, m_held.begin()->first - playPosition(now));
}

void ClientBuffer::trim(qint64 now) {
    if (m_maxBufferTime == 0 || m_held.empty() || length(now) <= m_maxBufferTime) {
        return;
    }
    const qint64 cut = m_held.rbegin()->first - m_maxBufferTime;
    // Video can only resume at a key frame; without one late enough, wait
    // for the next rather than break the picture.
    qint64 resumeAt = cut;
    if (m_heldVideo > 0) {
        const auto key = m_keyFrames.lower_bound(cut);
        if (key == m_keyFrames.end()) {
            return;
        }
        resumeAt = *key;
    }
    const auto keep = m_held.lower_bound(resumeAt);
    m_clockTimestamp = keep->first;
    m_clockStart = now;
    dropBefore(keep);
}

// Erases what comes before `keep` except the newest sequence header of
// each kind, which moves up to just before `keep` so that the decoder has
// it for what follows.
void ClientBuffer::dropBefore(HeldMap::iterator keep) {
    const qint64 keptAt = keep == m_held.end() ? m_newestMapped : keep->first;
    std::optional<Held> audioHeader;
    std::optional<Held> videoHeader;
    for (auto it = m_held.begin(); it != keep;) {
        Held& held = it->second;
        if (held.sequenceHeader) {
            (held.type == RtmpMessage::Video ? videoHeader : audioHeader) = held;
        }
        m_heldBytes -= costOf(held.payload);
        it = erase(it);
    }
    for (auto* header : {&videoHeader, &audioHeader}) {
        if (*header) {
            m_heldBytes += costOf((*header)->payload);
            m_held.emplace_hint(keep, keptAt, std::move(**header));
        }
    }
}

// Erases one message; its cost is the caller's to take off.
ClientBuffer::HeldMap::iterator ClientBuffer::erase(HeldMap::iterator at) {
    if (at->second.keyFrame) {
        m_keyFrames.erase(m_keyFrames.find(at->first));
    }
    if (at->second.type == RtmpMessage::Video && !at->second.sequenceHeader) {
        --m_heldVideo;
    }
    return m_held.erase(at);
}

void ClientBuffer::clear() {
    const bool heldMuch = m_heldBytes > giveBackAbove;
    m_held.clear();
    m_keyFrames.clear();
    m_heldVideo = 0;
    m_heldBytes = 0;
    m_playing = false;
    m_ranDry = false;
    m_mostPunctual.reset();
    m_started = false;
    m_newestStamp = 0;
    m_newestMapped = 0;
    if (heldMuch) {
        giveBackFreedMemory();
    }
}

} // namespace rtmp
