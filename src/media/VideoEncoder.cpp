#include "VideoEncoder.h"

#include "AvcFormat.h"
#include "FlvTags.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcVideoEncoder, "brizzolan.media.videoencoder")

namespace media {

bool VideoEncoder::open(const VideoSettings& settings) {
    m_context.reset();
    m_headerSent = false;
    m_lastPts = -1;
    m_settings = settings;
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec || settings.width <= 0 || settings.height <= 0 || settings.frameRate <= 0) {
        qCWarning(lcVideoEncoder) << "no H.264 encoder for" << settings.width << settings.height;
        return false;
    }
    CodecContextPtr context(avcodec_alloc_context3(codec));
    context->width = settings.width;
    context->height = settings.height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = {1, 1000};
    context->framerate = {settings.frameRate, 1};
    context->bit_rate = settings.bitRate;
    context->rc_max_rate = settings.bitRate;
    context->rc_buffer_size = settings.bitRate; // one second of data
    context->gop_size = std::max(1, settings.frameRate * keyFrameIntervalMs / 1000);
    context->max_b_frames = 0;
    // One thread: 640x480 at 15 fps needs no more, and the output is then
    // the same on every run.
    context->thread_count = 1;
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(context->priv_data, "preset", "veryfast", 0);
    av_opt_set(context->priv_data, "tune", "zerolatency", 0);
    av_opt_set(context->priv_data, "profile", "baseline", 0);
    if (avcodec_open2(context.get(), codec, nullptr) < 0) {
        qCWarning(lcVideoEncoder) << "libx264 did not open";
        return false;
    }
    m_frame.reset(av_frame_alloc());
    m_frame->format = AV_PIX_FMT_YUV420P;
    m_frame->width = settings.width;
    m_frame->height = settings.height;
    if (av_frame_get_buffer(m_frame.get(), 0) < 0) {
        return false;
    }
    m_packet.reset(av_packet_alloc());
    m_context = std::move(context);
    return true;
}

QList<EncodedMedia> VideoEncoder::encode(const QImage& picture, quint32 timestamp) {
    QList<EncodedMedia> out;
    if (!m_context || picture.isNull()) {
        return out;
    }
    if (!m_headerSent) {
        const QByteArray extradata(reinterpret_cast<const char*>(m_context->extradata),
                                   m_context->extradata_size);
        QList<QByteArray> sps;
        QList<QByteArray> pps;
        for (const auto& unit : splitAnnexB(extradata)) {
            const int type = quint8(unit[0]) & 0x1F;
            if (type == 7) {
                sps.append(unit);
            } else if (type == 8) {
                pps.append(unit);
            }
        }
        const QByteArray record = avcConfigurationRecord(sps, pps);
        if (record.isEmpty()) {
            qCWarning(lcVideoEncoder) << "the encoder gave no parameter sets";
            m_context.reset();
            return out;
        }
        out.append(
            {timestamp, rtmp::avcTagBody(true, rtmp::VideoTag::Packet::SequenceHeader, 0, record)});
        m_headerSent = true;
    }
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    m_scaler.reset(sws_getCachedContext(
        m_scaler.release(), rgb.width(), rgb.height(), AV_PIX_FMT_BGRA, m_settings.width,
        m_settings.height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!m_scaler || av_frame_make_writable(m_frame.get()) < 0) {
        return out;
    }
    const uint8_t* source[] = {rgb.constBits()};
    const int stride[] = {int(rgb.bytesPerLine())};
    sws_scale(m_scaler.get(), source, stride, 0, rgb.height(), m_frame->data, m_frame->linesize);
    // The encoder wants rising timestamps.
    m_lastPts = std::max<qint64>(m_lastPts + 1, timestamp);
    m_frame->pts = m_lastPts;
    if (avcodec_send_frame(m_context.get(), m_frame.get()) < 0) {
        return out;
    }
    out.append(drain());
    return out;
}

QList<EncodedMedia> VideoEncoder::drain() {
    QList<EncodedMedia> out;
    while (avcodec_receive_packet(m_context.get(), m_packet.get()) == 0) {
        const QByteArray annexB(reinterpret_cast<const char*>(m_packet->data), m_packet->size);
        QList<QByteArray> units;
        for (const auto& unit : splitAnnexB(annexB)) {
            // Access unit delimiters mean nothing in length-prefixed form.
            if ((quint8(unit[0]) & 0x1F) != 9) {
                units.append(unit);
            }
        }
        if (!units.isEmpty()) {
            const bool key = m_packet->flags & AV_PKT_FLAG_KEY;
            const qint32 composition = qint32(m_packet->pts - m_packet->dts);
            out.append(
                {quint32(m_packet->dts), rtmp::avcTagBody(key, rtmp::VideoTag::Packet::NalUnits,
                                                          composition, lengthPrefixed(units))});
        }
        av_packet_unref(m_packet.get());
    }
    return out;
}

} // namespace media
