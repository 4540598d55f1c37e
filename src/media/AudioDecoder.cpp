/*
 * Decodes raw AAC frames to 44100 Hz stereo 16-bit PCM. configure() gives the codec its
 * AudioSpecificConfig as extradata; decode() copies a frame into a packet, sends it, and appends
 * the converted output of each frame that comes back to one array. prepareResampler() stands
 * between decoding and conversion and rebuilds the resampler when the input changes. A second
 * configure() replaces codec and resampler but reuses the frame and packet.
 */
#include "AudioDecoder.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cstring>

namespace media {

namespace {
constexpr int outputRate = 44100;
constexpr int outputChannels = 2;
// A frame claiming more samples than this is not audio we play.
constexpr int maxSamplesPerFrame = 16384;
} // namespace

// One sample for both channels takes 4 bytes, so a second of sound is 176400 bytes.
QAudioFormat AudioDecoder::outputFormat() {
    QAudioFormat format;
    format.setSampleRate(outputRate);
    format.setChannelCount(outputChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

AudioDecoder::~AudioDecoder() {
    av_channel_layout_uninit(&m_resamplerLayout);
}

bool AudioDecoder::configure(const QByteArray& audioSpecificConfig) {
    m_context.reset();
    m_resampler.reset();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    // Without a config there is nothing to describe the raw frames, so an empty one is refused.
    if (!codec || audioSpecificConfig.isEmpty()) {
        return false;
    }
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context) {
        return false;
    }
    // The buffer comes from FFmpeg's allocator because the context frees it with its counterpart.
    // The zeroed padding is required, as the bitstream reader may read past the end of the data.
    context->extradata = static_cast<uint8_t*>(
        av_mallocz(audioSpecificConfig.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!context->extradata) {
        return false;
    }
    std::memcpy(context->extradata, audioSpecificConfig.constData(), audioSpecificConfig.size());
    context->extradata_size = int(audioSpecificConfig.size());
    if (avcodec_open2(context.get(), codec, nullptr) < 0) {
        return false;
    }
    // Only an opened context reaches the member; the early returns above free the local one and
    // leave isConfigured() false.
    m_context = std::move(context);
    if (!m_decoded) {
        m_decoded.reset(av_frame_alloc());
        m_packet.reset(av_packet_alloc());
    }
    return m_decoded && m_packet;
}

bool AudioDecoder::prepareResampler(const AVFrame* decoded) {
    // All three input properties must match, since a resampler set up for another rate, format or
    // layout would misread the samples.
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
    m_resampler.reset(resampler);
    if (swr_init(resampler) < 0) {
        m_resampler.reset();
        return false;
    }
    // Recorded only after swr_init() has succeeded, so these fields describe a working resampler.
    m_resamplerRate = decoded->sample_rate;
    m_resamplerFormat = decoded->format;
    av_channel_layout_uninit(&m_resamplerLayout);
    av_channel_layout_copy(&m_resamplerLayout, &decoded->ch_layout);
    return true;
}

QByteArray AudioDecoder::decode(const QByteArray& frame) {
    if (!m_context || frame.isEmpty()) {
        return {};
    }
    // av_new_packet() adds the padding the decoder needs, which the caller's byte array does not
    // promise.
    if (av_new_packet(m_packet.get(), int(frame.size())) < 0) {
        return {};
    }
    std::memcpy(m_packet->data, frame.constData(), frame.size());
    const int sent = avcodec_send_packet(m_context.get(), m_packet.get());
    av_packet_unref(m_packet.get());
    if (sent < 0 && sent != AVERROR(EAGAIN)) {
        return {};
    }
    QByteArray pcm;
    // One packet may give no frame or several; any nonzero result, such as a call for more input,
    // ends the loop.
    while (avcodec_receive_frame(m_context.get(), m_decoded.get()) == 0) {
        const AVFrame* decoded = m_decoded.get();
        if (decoded->nb_samples > 0 && decoded->nb_samples <= maxSamplesPerFrame &&
            decoded->sample_rate > 0 && prepareResampler(decoded)) {
            // An upper bound per channel that includes samples held back from earlier frames, so
            // it can exceed the plain rate ratio.
            const int room = swr_get_out_samples(m_resampler.get(), decoded->nb_samples);
            if (room > 0) {
                const qsizetype start = pcm.size();
                pcm.resize(start + qsizetype(room) * outputChannels * 2);
                uint8_t* out = reinterpret_cast<uint8_t*>(pcm.data() + start);
                const int made = swr_convert(m_resampler.get(), &out, room,
                                             const_cast<const uint8_t**>(decoded->extended_data),
                                             decoded->nb_samples);
                // With room for 1000 samples and 941 made, the array grows by 4000 bytes and is
                // cut back to 3764 of them.
                pcm.resize(start + qsizetype(std::max(made, 0)) * outputChannels * 2);
            }
        }
        // Reached for skipped frames too, so their buffers go back to the decoder at once.
        av_frame_unref(m_decoded.get());
    }
    return pcm;
}

} // namespace media
