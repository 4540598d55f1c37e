#pragma once

#include "EncodedMedia.h"
#include "FfmpegHandles.h"

#include <QList>
#include <QVideoFrame>

namespace media {

struct VideoSettings {
    int width = 640;
    int height = 480;
    int bitRate = 34000;
    int frameRate = 15;
};

// Pictures to H.264 (libx264, tuned for zero latency, a key frame at least
// every 2 s) as AVC video message bodies. The first message is the
// sequence header. A YUV 4:2:0 picture of the stream's size goes to the
// encoder as it is; other formats and sizes are converted first.
class VideoEncoder {
public:
    static constexpr int keyFrameIntervalMs = 2000;

    bool open(const VideoSettings& settings);
    bool isOpen() const { return bool(m_context); }
    // Encodes a picture taken at `timestamp` ms; with `keyFrame` the
    // encoder starts a new group of pictures with it.
    QList<EncodedMedia> encode(const QVideoFrame& picture, quint32 timestamp,
                               bool keyFrame = false);

private:
    QList<EncodedMedia> header(quint32 timestamp);
    // Points `m_input` at the mapped picture, converting when it must.
    bool prepareInput(const QVideoFrame& mapped);
    QList<EncodedMedia> drain();

    VideoSettings m_settings;
    CodecContextPtr m_context;
    FramePtr m_input;     // the picture's own planes, not owned
    FramePtr m_converted; // owned planes for pictures that need converting
    PacketPtr m_packet;
    SwsPtr m_scaler;
    bool m_headerSent = false;
    qint64 m_lastPts = -1;
};

} // namespace media
