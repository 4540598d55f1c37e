#pragma once

#include "FfmpegHandles.h"

#include <QByteArray>
#include <QVideoFrame>

#include <optional>

namespace media {

// H.264 from AVC configuration records and length-prefixed NAL units to
// YUV 4:2:0 QVideoFrames. Pictures larger than maxPixels are refused by
// the decoder, so a stream cannot make it allocate without bound.
class VideoDecoder {
public:
    static constexpr int maxPixels = 1920 * 1088;

    // Starts over with a new configuration record; false when libavcodec
    // refuses it.
    bool configure(const QByteArray& configurationRecord);
    bool isConfigured() const { return bool(m_context); }
    // The newest picture the packet completed, if any. `timestamp` is in
    // milliseconds.
    std::optional<QVideoFrame> decode(const QByteArray& nalUnits, qint64 timestamp);

private:
    QVideoFrame toVideoFrame(const AVFrame* picture);

    CodecContextPtr m_context;
    FramePtr m_picture;
    PacketPtr m_packet;
    SwsPtr m_converter;
    FramePtr m_converted;
};

} // namespace media
