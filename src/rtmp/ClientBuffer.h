#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <deque>
#include <optional>

namespace rtmp {

// The client buffer of a live player: audio and video messages are held
// until the buffer first holds `bufferTime` of media (by timestamps), then
// released in timestamp order on a clock that starts at that moment. When
// it runs dry it holds again until it is full. With a maximum buffer time,
// held media beyond it is dropped from the oldest end up to a video key
// frame, so the delay to live stays bounded; decoder configurations are
// never dropped.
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

    // Held bytes beyond this are dropped whatever the buffer times say, so a
    // peer cannot make us hold unbounded data.
    static constexpr qsizetype maxHeldBytes = 32 * 1024 * 1024;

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
    qsizetype heldBytes() const { return m_heldBytes; }
    // Drops everything held and waits to fill again; the timeline restarts.
    void clear();

private:
    qint64 playPosition(qint64 now) const;
    void insert(Media media);
    void trim(qint64 now);
    void dropBefore(std::deque<Media>::iterator keep);

    std::deque<Media> m_held;
    qsizetype m_heldBytes = 0;
    quint32 m_bufferTime = 100;
    quint32 m_maxBufferTime = 0;
    bool m_playing = false;
    bool m_ranDry = false;
    // Incoming timestamps are mapped onto one rising timeline: a publisher
    // that starts again begins at 0, and the buffer must not take that for
    // media older than what it holds.
    bool m_started = false;
    qint64 m_offset = 0;
    qint64 m_lastIn = 0;
    // The play clock: media stamped m_clockTimestamp is due at m_clockStart.
    qint64 m_clockTimestamp = 0;
    qint64 m_clockStart = 0;
};

} // namespace rtmp
