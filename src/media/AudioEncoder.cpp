/*
 * Turns PCM into timestamped AAC tag bodies: swresample makes mono planar float at the encoder's
 * rate, a FIFO collects it, and drain() cuts it into frames of the encoder's fixed size. open()
 * has to succeed before encode() gives anything out. Time is kept as a count of samples,
 * m_samplesQueued plus what waits in the FIFO, and m_firstTimestamp maps that count to
 * milliseconds. encode() moves this base when the source's stamps stray, and drain() applies it to
 * the packets it puts out.
 */
#include "AudioEncoder.h"

#include "FlvTags.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
}

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAudioEncoder, "brizzolan.media.audioencoder")

namespace media {

namespace {
// A difference of exactly 200 ms still counts as jitter; only more than that moves the time base.
constexpr qint64 maxDriftMs = 200;

// Only packed formats are named, since the PCM comes interleaved; AV_SAMPLE_FMT_NONE makes
// prepareResampler() refuse the rest.
AVSampleFormat sampleFormatOf(QAudioFormat::SampleFormat format) {
    switch (format) {
    case QAudioFormat::UInt8:
        return AV_SAMPLE_FMT_U8;
    case QAudioFormat::Int16:
        return AV_SAMPLE_FMT_S16;
    case QAudioFormat::Int32:
        return AV_SAMPLE_FMT_S32;
    case QAudioFormat::Float:
        return AV_SAMPLE_FMT_FLT;
    default:
        return AV_SAMPLE_FMT_NONE;
    }
}
} // namespace

AudioEncoder::~AudioEncoder() {
    if (m_fifo) {
        av_audio_fifo_free(m_fifo);
    }
}

bool AudioEncoder::open(const AudioSettings& settings) {
    m_context.reset();
    m_resampler.reset();
    // With these cleared, the next encode() sends a new sequence header and takes its time base
    // from that PCM.
    m_headerSent = false;
    m_started = false;
    m_samplesQueued = 0;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec || settings.sampleRate <= 0) {
        qCWarning(lcAudioEncoder) << "no AAC encoder";
        return false;
    }
    CodecContextPtr context(avcodec_alloc_context3(codec));
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context->sample_rate = settings.sampleRate;
    context->bit_rate = settings.bitRate;
    av_channel_layout_default(&context->ch_layout, 1);
    // One tick is one sample, so a frame's pts is simply the number of samples sent before it.
    context->time_base = {1, settings.sampleRate};
    // Puts the AudioSpecificConfig in extradata, where encode() reads it for the sequence header.
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) {
        qCWarning(lcAudioEncoder) << "the AAC encoder did not open";
        return false;
    }
    m_frame.reset(av_frame_alloc());
    m_frame->format = AV_SAMPLE_FMT_FLTP;
    m_frame->sample_rate = settings.sampleRate;
    m_frame->nb_samples = context->frame_size;
    av_channel_layout_default(&m_frame->ch_layout, 1);
    if (av_frame_get_buffer(m_frame.get(), 0) < 0) {
        return false;
    }
    m_packet.reset(av_packet_alloc());
    // Samples left from an earlier open() must not reach the new encoder.
    if (m_fifo) {
        av_audio_fifo_free(m_fifo);
    }
    m_fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 1, context->frame_size * 4);
    m_context = std::move(context);
    return m_fifo != nullptr;
}

bool AudioEncoder::prepareResampler(const QAudioFormat& format) {
    // The resampler holds samples between calls, so it is kept while the format stays the same;
    // rebuilding it for each block would lose them.
    if (m_resampler && format == m_inputFormat) {
        return true;
    }
    m_resampler.reset();
    const AVSampleFormat input = sampleFormatOf(format.sampleFormat());
    if (input == AV_SAMPLE_FMT_NONE || format.channelCount() <= 0 || format.sampleRate() <= 0) {
        return false;
    }
    AVChannelLayout inputLayout;
    av_channel_layout_default(&inputLayout, format.channelCount());
    SwrContext* resampler = nullptr;
    const int made = swr_alloc_set_opts2(&resampler, &m_context->ch_layout, AV_SAMPLE_FMT_FLTP,
                                         m_context->sample_rate, &inputLayout, input,
                                         format.sampleRate(), 0, nullptr);
    av_channel_layout_uninit(&inputLayout);
    if (made < 0) {
        return false;
    }
    m_resampler.reset(resampler);
    if (swr_init(resampler) < 0) {
        m_resampler.reset();
        return false;
    }
    m_inputFormat = format;
    return true;
}

QList<EncodedMedia> AudioEncoder::encode(const QByteArray& pcm, const QAudioFormat& format,
                                         quint32 timestamp) {
    QList<EncodedMedia> out;
    if (!m_context || pcm.isEmpty() || !prepareResampler(format)) {
        return out;
    }
    // Stamps count samples from the first PCM; when the source skipped
    // sound (or stalled), its own timestamp takes over again.
    const qint64 samplesBefore = m_samplesQueued + av_audio_fifo_size(m_fifo);
    // At 48000 Hz with a base of 500 ms, 96000 samples give 2500 ms. PCM stamped 2750 is 250 ms
    // off, so the base becomes 2750 - 2000 = 750 and this PCM is stamped from 2750.
    const qint64 expected = m_firstTimestamp + samplesBefore * 1000 / m_context->sample_rate;
    if (!m_started || std::abs(qint64(timestamp) - expected) > maxDriftMs) {
        m_started = true;
        m_firstTimestamp = quint32(
            std::max<qint64>(0, qint64(timestamp) - samplesBefore * 1000 / m_context->sample_rate));
    }
    if (!m_headerSent) {
        const QByteArray config(reinterpret_cast<const char*>(m_context->extradata),
                                m_context->extradata_size);
        out.append({timestamp, rtmp::aacTagBody(true, 1, config)});
        m_headerSent = true;
    }
    // A trailing partial frame is cut off: 4098 bytes of 16-bit stereo are 1024 samples.
    const int inputSamples = int(pcm.size() / format.bytesPerFrame());
    // An upper bound that includes samples the resampler still holds; the conversion returns the
    // true count.
    const int room = swr_get_out_samples(m_resampler.get(), inputSamples);
    if (room <= 0) {
        return out;
    }
    FramePtr converted(av_frame_alloc());
    converted->format = AV_SAMPLE_FMT_FLTP;
    converted->nb_samples = room;
    av_channel_layout_default(&converted->ch_layout, 1);
    if (av_frame_get_buffer(converted.get(), 0) < 0) {
        return out;
    }
    const uint8_t* input[] = {reinterpret_cast<const uint8_t*>(pcm.constData())};
    const int made = swr_convert(m_resampler.get(), converted->data, room, input, inputSamples);
    if (made > 0) {
        av_audio_fifo_write(m_fifo, reinterpret_cast<void**>(converted->data), made);
    }
    out.append(drain());
    return out;
}

QList<EncodedMedia> AudioEncoder::drain() {
    QList<EncodedMedia> out;
    const int frameSize = m_context->frame_size;
    // What is short of a frame waits for later PCM: with 1024-sample frames, 2500 samples make two
    // frames and leave 452.
    while (av_audio_fifo_size(m_fifo) >= frameSize) {
        // The encoder may still hold a reference to the last frame's buffer, which must not be
        // overwritten.
        if (av_frame_make_writable(m_frame.get()) < 0) {
            break;
        }
        av_audio_fifo_read(m_fifo, reinterpret_cast<void**>(m_frame->data), frameSize);
        m_frame->pts = m_samplesQueued;
        m_samplesQueued += frameSize;
        if (avcodec_send_frame(m_context.get(), m_frame.get()) < 0) {
            break;
        }
        while (avcodec_receive_packet(m_context.get(), m_packet.get()) == 0) {
            // The encoder's priming frame (before the first sample) would
            // make every later sound play a frame late.
            if (m_packet->pts < 0) {
                av_packet_unref(m_packet.get());
                continue;
            }
            const qint64 pts = m_packet->pts;
            const quint32 at = m_firstTimestamp + quint32(pts * 1000 / m_context->sample_rate);
            out.append(
                {at, rtmp::aacTagBody(false, 1,
                                      QByteArray(reinterpret_cast<const char*>(m_packet->data),
                                                 m_packet->size))});
            av_packet_unref(m_packet.get());
        }
    }
    return out;
}

} // namespace media
