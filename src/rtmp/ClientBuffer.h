#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <map>
#include <optional>
#include <set>

namespace rtmp {

// The client buffer of a live player: audio and video messages are held
// until the buffer first holds `bufferTime` of media (by timestamps), then
// released in timestamp order on a clock that starts at that moment, set
// so that the most punctual message held leaves the buffer time after it
// arrived. When it runs dry it holds again until it is full. With a
// maximum buffer time, held media beyond it is dropped from the oldest end
// up to a video key frame, so the delay to live stays bounded; the newest
// sequence header of each kind is never dropped.
//
// A peer decides what arrives, so every message costs bounded work (held
// in timestamp order, found by key) and what is held is bounded by its
// real cost and its count; messages that carry nothing a decoder can use
// are not held at all.
//
// Times are milliseconds on a caller's monotonic clock (`now`), so the
// rules can be driven without waiting.
class ClientBuffer {
public:
    struct Media {
        quint8 type = 0; // RTMP message type: 8 audio, 9 video
        quint32 timestamp = 0;
        QByteArray payload;
    };

    // Beyond either bound the oldest media is dropped whatever the buffer
    // times say. A message costs its payload and messageOverhead: its node,
    // the payload's block and the allocator's rounding, as measured.
    static constexpr qsizetype maxHeldBytes = 32 * 1024 * 1024;
    static constexpr qsizetype maxHeldMessages = 20000;
    static constexpr qsizetype messageOverhead = 160;
    // How far playing may start ahead of the buffer time behind the newest
    // message, for one that came late against those before it.
    static constexpr qint64 maxStartAdvance = 100;

    ~ClientBuffer();

    void setBufferTime(quint32 milliseconds) { m_bufferTime = milliseconds; }
    void setMaxBufferTime(quint32 milliseconds) { m_maxBufferTime = milliseconds; }
    quint32 bufferTime() const { return m_bufferTime; }
    quint32 maxBufferTime() const { return m_maxBufferTime; }

    void push(Media media, qint64 now);
    // True once when the buffer has just filled: playing starts at `now`.
    bool takeFull(qint64 now);
    // The next message due at `now`, in timestamp order.
    std::optional<Media> takeDue(qint64 now);
    // True once when playing has used up everything held.
    bool takeEmpty();
    // Milliseconds of media held and not yet played.
    quint32 length(qint64 now) const;
    // Milliseconds from `now` until takeDue has something, or -1 when
    // nothing becomes due before more media arrives.
    qint64 nextDue(qint64 now) const;
    bool isPlaying() const { return m_playing; }
    // What the held messages cost, and how many there are.
    qsizetype heldBytes() const { return m_heldBytes; }
    qsizetype heldMessages() const { return qsizetype(m_held.size()); }
    // Drops everything held and waits to fill again; the timeline restarts.
    void clear();

private:
    struct Held {
        quint8 type = 0;
        bool sequenceHeader = false;
        bool keyFrame = false;
        QByteArray payload;
    };
    // By mapped time; equal times keep their order of arrival.
    using HeldMap = std::multimap<qint64, Held>;

    qint64 mapTimestamp(quint32 timestamp);
    qint64 playPosition(qint64 now) const;
    void trim(qint64 now);
    void enforceBounds(qint64 now);
    bool isOverBounds() const;
    void dropBefore(HeldMap::iterator keep);
    HeldMap::iterator erase(HeldMap::iterator at);
    void restartClockAtFront(qint64 now);

    HeldMap m_held;
    // The times of the key frames held, to find where video can resume.
    std::multiset<qint64> m_keyFrames;
    qsizetype m_heldVideo = 0; // video other than sequence headers
    qsizetype m_heldBytes = 0;
    quint32 m_bufferTime = 100;
    quint32 m_maxBufferTime = 0;
    bool m_playing = false;
    bool m_ranDry = false;
    // Incoming timestamps are mapped onto one rising timeline: a publisher
    // that starts again begins at 0, and the buffer must not take that for
    // media older than what it holds. Stamps are compared as serial
    // numbers (they wrap at 2^32) against the newest so far; mapped times
    // are signed, as a late message may land before the first.
    bool m_started = false;
    quint32 m_newestStamp = 0;
    qint64 m_newestMapped = 0;
    // The play clock: media mapped to m_clockTimestamp is due at m_clockStart.
    qint64 m_clockTimestamp = 0;
    qint64 m_clockStart = 0;
    // While filling: the most any held message's mapped time runs ahead of
    // its arrival.
    std::optional<qint64> m_mostPunctual;
};

} // namespace rtmp
