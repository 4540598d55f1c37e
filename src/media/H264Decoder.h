#pragma once

#include "CodecDecoder.h"
#include "FfmpegHandles.h"

namespace media {

// H.264 from AVC configuration records and length-prefixed NAL units to
// YUV 4:2:0 QVideoFrames. Pictures larger than maxPixels are refused by
// the decoder, so a stream cannot make it allocate without bound.
class H264Decoder : public VideoCodecDecoder {
public:
    static constexpr int maxPixels = 1920 * 1088;

    bool configure(const QByteArray& configurationRecord) override;
    bool isConfigured() const override { return bool(m_context); }
    // Exactly a sequence of NAL units with the configuration's lengths.
    bool isWellFormed(const QByteArray& nalUnits) const override;
    std::optional<QVideoFrame> decode(const QByteArray& nalUnits, qint64 timestamp) override;

private:
    QVideoFrame toVideoFrame(const AVFrame* picture);

    CodecContextPtr m_context;
    FramePtr m_picture;
    PacketPtr m_packet;
    SwsPtr m_converter;
    FramePtr m_converted;
    int m_nalLengthSize = 4;
};

} // namespace media
