/*
 * Turns AAC frames into packed 16-bit PCM. configure() opens the codec; decode() then sends one
 * packet, drains the frames that are ready and converts each through a resampler. That resampler
 * is built from the first usable frame, because rate, sample format and layout are read from
 * decoded frames. Until configure() has opened a codec, decode() returns nothing.
 */
#include "AacDecoder.h"

#include "LibavDecoding.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace media {

namespace {
// Rate and channel count follow the base class's format, but the 16-bit sample type is fixed
// separately in prepareResampler() and in the byte counts of decode().
const int outputRate = AudioCodecDecoder::outputFormat().sampleRate();
const int outputChannels = AudioCodecDecoder::outputFormat().channelCount();
// A frame claiming more samples than this is not audio we play.
constexpr int maxSamplesPerFrame = 16384;
} // namespace

AacDecoder::~AacDecoder() {
    av_channel_layout_uninit(&m_resamplerLayout);
}

bool AacDecoder::configure(const QByteArray& audioSpecificConfig) {
    // The old codec and resampler go first, so a failed open leaves isConfigured() false instead
    // of keeping the previous stream's codec.
    m_context.reset();
    m_resampler.reset();
    m_context = openDecoder(AV_CODEC_ID_AAC, audioSpecificConfig);
    if (!m_context) {
        return false;
    }
    if (!m_decoded) {
        m_decoded.reset(av_frame_alloc());
        m_packet.reset(av_packet_alloc());
    }
    return m_decoded && m_packet;
}

bool AacDecoder::prepareResampler(const AVFrame* decoded) {
    // An unchanged input keeps the same resampler, and with it the samples it holds back between
    // frames; rebuilding each time would lose them.
    if (m_resampler && m_resamplerRate == decoded->sample_rate &&
        m_resamplerFormat == decoded->format &&
        av_channel_layout_compare(&m_resamplerLayout, &decoded->ch_layout) == 0) {
        return true;
    }
    m_resampler.reset();
    AVChannelLayout stereo;
    av_channel_layout_default(&stereo, outputChannels);
    SwrContext* resampler = nullptr;
    if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, outputRate,
                            const_cast<AVChannelLayout*>(&decoded->ch_layout),
                            AVSampleFormat(decoded->format), decoded->sample_rate, 0,
                            nullptr) < 0) {
        return false;
    }
    // The handle takes ownership before swr_init(), so a failure there is freed by reset() and the
    // next frame starts afresh.
    m_resampler.reset(resampler);
    if (swr_init(resampler) < 0) {
        m_resampler.reset();
        return false;
    }
    m_resamplerRate = decoded->sample_rate;
    m_resamplerFormat = decoded->format;
    av_channel_layout_uninit(&m_resamplerLayout);
    av_channel_layout_copy(&m_resamplerLayout, &decoded->ch_layout);
    return true;
}

QByteArray AacDecoder::decode(const QByteArray& frame) {
    if (!m_context || frame.isEmpty()) {
        return {};
    }
    if (!sendPacket(m_context.get(), m_packet.get(), frame)) {
        return {};
    }
    QByteArray pcm;
    while (avcodec_receive_frame(m_context.get(), m_decoded.get()) == 0) {
        const AVFrame* decoded = m_decoded.get();
        if (decoded->nb_samples > 0 && decoded->nb_samples <= maxSamplesPerFrame &&
            decoded->sample_rate > 0 && prepareResampler(decoded)) {
            const int room = swr_get_out_samples(m_resampler.get(), decoded->nb_samples);
            if (room > 0) {
                const qsizetype start = pcm.size();
                pcm.resize(start + qsizetype(room) * outputChannels * 2);
                // Taken after the resize, which may move the array's storage. Packed output has a
                // single plane, so one pointer is enough.
                uint8_t* out = reinterpret_cast<uint8_t*>(pcm.data() + start);
                const int made = swr_convert(m_resampler.get(), &out, room,
                                             const_cast<const uint8_t**>(decoded->extended_data),
                                             decoded->nb_samples);
                // Trims the reserved room to what was made; an error counts as zero and keeps the
                // PCM of earlier frames.
                pcm.resize(start + qsizetype(std::max(made, 0)) * outputChannels * 2);
            }
        }
        av_frame_unref(m_decoded.get());
    }
    return pcm;
}

} // namespace media
