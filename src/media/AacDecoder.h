/*
 * Holds one stream's codec together with a resampler that is kept for as long as the decoded input
 * stays the same.
 */
#pragma once

#include "CodecDecoder.h"
#include "FfmpegHandles.h"

namespace media {

// AAC from an AudioSpecificConfig and raw frames to PCM in outputFormat().
class AacDecoder : public AudioCodecDecoder {
public:
    AacDecoder() = default;
    ~AacDecoder() override;
    // The destructor releases m_resamplerLayout, a plain C struct, so a memberwise copy could
    // release the same memory twice.
    AacDecoder(const AacDecoder&) = delete;
    AacDecoder& operator=(const AacDecoder&) = delete;

    bool configure(const QByteArray& audioSpecificConfig) override;
    bool isConfigured() const override { return bool(m_context); }
    QByteArray decode(const QByteArray& frame) override;

private:
    bool prepareResampler(const AVFrame* decoded);

    CodecContextPtr m_context;
    FramePtr m_decoded;
    PacketPtr m_packet;
    SwrPtr m_resampler;
    int m_resamplerRate = 0;
    // No real sample format is negative, so -1 matches none.
    int m_resamplerFormat = -1;
    AVChannelLayout m_resamplerLayout{};
};

} // namespace media
