#pragma once

#include <QMutex>
#include <QVideoFrame>

#include <optional>

namespace media {

// One slot between the decoder thread and the thread of the sink: a new
// picture replaces one not yet taken, so a slow screen always gets the
// newest and never a queue.
class FrameMailbox {
public:
    // True when the slot was empty, i.e. the taker must be told.
    bool put(const QVideoFrame& frame) {
        QMutexLocker lock(&m_mutex);
        const bool wasEmpty = !m_frame.has_value();
        if (!wasEmpty) {
            ++m_replaced;
        }
        m_frame = frame;
        return wasEmpty;
    }
    // Pictures replaced before they were taken.
    int replaced() const {
        QMutexLocker lock(&m_mutex);
        return m_replaced;
    }
    std::optional<QVideoFrame> take() {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_frame, std::nullopt);
    }

private:
    mutable QMutex m_mutex;
    std::optional<QVideoFrame> m_frame;
    int m_replaced = 0;
};

} // namespace media
