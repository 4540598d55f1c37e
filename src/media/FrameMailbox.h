#pragma once

#include <QImage>
#include <QMutex>
#include <QVideoFrame>

#include <optional>

namespace media {

// A decoded picture, and the same made ready for a picture window when
// one wants it.
struct DecodedPicture {
    QVideoFrame frame;
    QImage fitted;
};

// One slot between the decoder thread and the thread of the sink: a new
// picture replaces one not yet taken, so a slow screen always gets the
// newest and never a queue. It also carries the size a picture window
// wants its pictures at, the other way.
class FrameMailbox {
public:
    // True when the slot was empty, i.e. the taker must be told.
    bool put(const DecodedPicture& picture) {
        QMutexLocker lock(&m_mutex);
        const bool wasEmpty = !m_picture.has_value();
        if (!wasEmpty) {
            ++m_replaced;
        }
        m_picture = picture;
        return wasEmpty;
    }
    // Pictures replaced before they were taken.
    int replaced() const {
        QMutexLocker lock(&m_mutex);
        return m_replaced;
    }
    std::optional<DecodedPicture> take() {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_picture, std::nullopt);
    }
    // Empty: no picture window, nothing to fit.
    void setFitSize(QSize size) {
        QMutexLocker lock(&m_mutex);
        m_fitSize = size;
    }
    QSize fitSize() const {
        QMutexLocker lock(&m_mutex);
        return m_fitSize;
    }

private:
    mutable QMutex m_mutex;
    std::optional<DecodedPicture> m_picture;
    QSize m_fitSize;
    int m_replaced = 0;
};

} // namespace media
