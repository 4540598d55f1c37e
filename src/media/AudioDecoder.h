#pragma once

#include "FfmpegHandles.h"

#include <QAudioFormat>
#include <QByteArray>

namespace media {

// AAC from an AudioSpecificConfig and raw frames to interleaved 16-bit PCM
// in outputFormat(), whatever rate and channels the stream has.
class AudioDecoder {
public:
    static QAudioFormat outputFormat();

    AudioDecoder() = default;
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    bool configure(const QByteArray& audioSpecificConfig);
    bool isConfigured() const { return bool(m_context); }
    // The PCM of one frame; empty when it did not decode.
    QByteArray decode(const QByteArray& frame);

private:
    bool prepareResampler(const AVFrame* decoded);

    CodecContextPtr m_context;
    FramePtr m_decoded;
    PacketPtr m_packet;
    SwrPtr m_resampler;
    int m_resamplerRate = 0;
    int m_resamplerFormat = -1;
    AVChannelLayout m_resamplerLayout{};
};

} // namespace media
