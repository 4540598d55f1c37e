#pragma once

#include "EncodedMedia.h"
#include "FfmpegHandles.h"

#include <QImage>
#include <QList>

namespace media {

struct VideoSettings {
    int width = 640;
    int height = 480;
    int bitRate = 34000;
    int frameRate = 15;
};

// Pictures to H.264 (libx264, tuned for zero latency, a key frame at least
// every 2 s) as AVC video message bodies. The first message is the
// sequence header.
class VideoEncoder {
public:
    static constexpr int keyFrameIntervalMs = 2000;

    bool open(const VideoSettings& settings);
    bool isOpen() const { return bool(m_context); }
    // Encodes a picture taken at `timestamp` ms (any size; it is scaled).
    QList<EncodedMedia> encode(const QImage& picture, quint32 timestamp);

private:
    QList<EncodedMedia> drain();

    VideoSettings m_settings;
    CodecContextPtr m_context;
    FramePtr m_frame;
    PacketPtr m_packet;
    SwsPtr m_scaler;
    bool m_headerSent = false;
    qint64 m_lastPts = -1;
};

} // namespace media
