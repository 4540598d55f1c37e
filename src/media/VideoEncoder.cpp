/*
 * Encodes video frames to H.264 with libx264 and wraps the result as AVC message bodies. open()
 * must succeed first; encode() then puts the sequence header from header() ahead of the first
 * picture, has prepareInput() fill m_input, sends that to the encoder and collects the output with
 * drain(). A null m_context means closed: open() sets it as its last step, and header() clears it
 * again when the encoder yields no usable parameter sets. Timestamps are milliseconds throughout.
 */
#include "VideoEncoder.h"

#include "AvcFormat.h"
#include "FlvTags.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <QImage>
#include <QLoggingCategory>

#include <cstring>

Q_LOGGING_CATEGORY(lcVideoEncoder, "brizzolan.media.videoencoder")

namespace media {

namespace {
// AV_PIX_FMT_NONE is the signal for a format swscale is not given directly; encode() then takes
// the detour through QImage. The X formats map to the variants that ignore the fourth byte, so
// padding is not read as alpha.
AVPixelFormat avFormatOf(QVideoFrameFormat::PixelFormat format) {
    using F = QVideoFrameFormat;
    switch (format) {
    case F::Format_YUV420P:
        return AV_PIX_FMT_YUV420P;
    case F::Format_YV12:
        return AV_PIX_FMT_YUV420P; // planes 1 and 2 swapped, see prepareInput
    case F::Format_NV12:
        return AV_PIX_FMT_NV12;
    case F::Format_NV21:
        return AV_PIX_FMT_NV21;
    case F::Format_YUV422P:
        return AV_PIX_FMT_YUV422P;
    case F::Format_YUYV:
        return AV_PIX_FMT_YUYV422;
    case F::Format_UYVY:
        return AV_PIX_FMT_UYVY422;
    case F::Format_BGRA8888:
        return AV_PIX_FMT_BGRA;
    case F::Format_BGRX8888:
        return AV_PIX_FMT_BGR0;
    case F::Format_RGBA8888:
        return AV_PIX_FMT_RGBA;
    case F::Format_RGBX8888:
        return AV_PIX_FMT_RGB0;
    case F::Format_ARGB8888:
        return AV_PIX_FMT_ARGB;
    case F::Format_XRGB8888:
        return AV_PIX_FMT_0RGB;
    case F::Format_ABGR8888:
        return AV_PIX_FMT_ABGR;
    case F::Format_XBGR8888:
        return AV_PIX_FMT_0BGR;
    case F::Format_Y8:
        return AV_PIX_FMT_GRAY8;
    default:
        return AV_PIX_FMT_NONE;
    }
}
} // namespace

bool VideoEncoder::open(const VideoSettings& settings) {
    // Everything tied to the previous stream is cleared before the checks, so any failure below
    // leaves isOpen() false. With m_lastPts at -1, a first timestamp of 0 is still accepted as it
    // is.
    m_context.reset();
    m_headerSent = false;
    m_lastPts = -1;
    m_settings = settings;
    // 4:2:0 stores one chroma sample for each 2x2 block of pixels, so both sides must be even.
    if (settings.width <= 0 || settings.height <= 0 || settings.width % 2 || settings.height % 2) {
        qCWarning(lcVideoEncoder) << "no picture size:" << settings.width << "x" << settings.height;
        return false;
    }
    if (settings.frameRate <= 0) {
        qCWarning(lcVideoEncoder) << "no frame rate:" << settings.frameRate << "frames/s";
        return false;
    }
    if (settings.bitRate <= 0) {
        qCWarning(lcVideoEncoder) << "no bit rate:" << settings.bitRate << "bit/s";
        return false;
    }
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) {
        qCWarning(lcVideoEncoder) << "libavcodec has no libx264";
        return false;
    }
    CodecContextPtr context(avcodec_alloc_context3(codec));
    context->width = settings.width;
    context->height = settings.height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->color_range = AVCOL_RANGE_MPEG;
    context->colorspace = AVCOL_SPC_SMPTE170M;
    context->color_primaries = AVCOL_PRI_SMPTE170M;
    context->color_trc = AVCOL_TRC_SMPTE170M;
    // Ticks of one millisecond let the timestamps given to encode() serve as pts unchanged.
    context->time_base = {1, 1000};
    context->framerate = {settings.frameRate, 1};
    context->bit_rate = settings.bitRate;
    context->rc_max_rate = settings.bitRate;
    context->rc_buffer_size = settings.bitRate; // one second of data
    // Key frame distance counted in pictures: 15 frames/s * 2000 ms / 1000 gives 30. The lower
    // bound of 1 guards against a product that rounds down to 0.
    context->gop_size = std::max(1, settings.frameRate * keyFrameIntervalMs / 1000);
    // Without B-frames pictures leave in the order they came in, so pts and dts agree.
    context->max_b_frames = 0;
    // One thread: 640x480 at 15 fps needs no more, and the output is then
    // the same on every run.
    context->thread_count = 1;
    // Puts the parameter sets into extradata, which is where header() looks for them.
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // These are libx264's private options and have to be set before avcodec_open2() reads them.
    av_opt_set(context->priv_data, "preset", "veryfast", 0);
    av_opt_set(context->priv_data, "tune", "zerolatency", 0);
    av_opt_set(context->priv_data, "profile", "baseline", 0);
    // An asked-for key frame must let a player start there.
    av_opt_set_int(context->priv_data, "forced-idr", 1, 0);
    if (const int error = avcodec_open2(context.get(), codec, nullptr); error < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(error, text, sizeof text);
        qCWarning(lcVideoEncoder) << "libx264 did not open for" << settings.width << "x"
                                  << settings.height << "at" << settings.frameRate << "frames/s,"
                                  << settings.bitRate << "bit/s:" << text;
        return false;
    }
    // m_input gets no buffer here: prepareInput() either points it at the picture's planes or
    // makes it a reference to m_converted.
    m_input.reset(av_frame_alloc());
    m_converted.reset(av_frame_alloc());
    m_converted->format = AV_PIX_FMT_YUV420P;
    m_converted->width = settings.width;
    m_converted->height = settings.height;
    if (av_frame_get_buffer(m_converted.get(), 0) < 0) {
        return false;
    }
    m_packet.reset(av_packet_alloc());
    m_context = std::move(context);
    return true;
}

// Builds the sequence header from the encoder's extradata; m_context must not be null. On failure
// it closes the encoder, which is why encode() checks m_context again afterwards.
QList<EncodedMedia> VideoEncoder::header(quint32 timestamp) {
    const QByteArray extradata(reinterpret_cast<const char*>(m_context->extradata),
                               m_context->extradata_size);
    QList<QByteArray> sps;
    QList<QByteArray> pps;
    for (const auto& unit : splitAnnexB(extradata)) {
        // The low five bits of a NAL unit's first byte are its type: 7 is a sequence parameter
        // set, 8 a picture parameter set. For example 0x67 & 0x1F is 7.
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
        return {};
    }
    m_headerSent = true;
    return {{timestamp, rtmp::avcTagBody(true, rtmp::VideoTag::Packet::SequenceHeader, 0, record)}};
}

bool VideoEncoder::prepareInput(const QVideoFrame& mapped) {
    const auto format = mapped.pixelFormat();
    const AVPixelFormat from = avFormatOf(format);
    const int width = mapped.width();
    const int height = mapped.height();
    // Unused entries stay null with stride 0, as packed formats fill only the first plane.
    uint8_t* planes[4] = {};
    int strides[4] = {};
    for (int plane = 0; plane < mapped.planeCount() && plane < 4; ++plane) {
        planes[plane] = const_cast<uint8_t*>(mapped.bits(plane));
        strides[plane] = mapped.bytesPerLine(plane);
    }
    // YV12 stores V before U; after the swap the order is Y, U, V as YUV420P expects. Without it
    // the two colour channels would be exchanged.
    if (format == QVideoFrameFormat::Format_YV12) {
        std::swap(planes[1], planes[2]);
        std::swap(strides[1], strides[2]);
    }
    av_frame_unref(m_input.get());
    // The cheap path: no pixels are copied here, so m_input is valid only while the picture stays
    // mapped.
    if (from == AV_PIX_FMT_YUV420P && width == m_settings.width && height == m_settings.height) {
        m_input->format = AV_PIX_FMT_YUV420P;
        m_input->width = width;
        m_input->height = height;
        for (int plane = 0; plane < 3; ++plane) {
            m_input->data[plane] = planes[plane];
            m_input->linesize[plane] = strides[plane];
        }
        return true;
    }
    if (from == AV_PIX_FMT_NONE) {
        return false;
    }
    // sws_getCachedContext() returns the context it was given or frees it and makes another, so
    // m_scaler has to give up ownership first or the old one would be freed twice.
    m_scaler.reset(sws_getCachedContext(m_scaler.release(), width, height, from, m_settings.width,
                                        m_settings.height, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                                        nullptr, nullptr, nullptr));
    // The encoder may still hold a reference to the last converted picture; in that case this
    // gives m_converted fresh buffers instead of overwriting pixels in use.
    if (!m_scaler || av_frame_make_writable(m_converted.get()) < 0) {
        return false;
    }
    sws_scale(m_scaler.get(), planes, strides, 0, height, m_converted->data, m_converted->linesize);
    return av_frame_ref(m_input.get(), m_converted.get()) == 0;
}

QList<EncodedMedia> VideoEncoder::encode(const QVideoFrame& picture, quint32 timestamp,
                                         bool keyFrame) {
    QList<EncodedMedia> out;
    if (!m_context || !picture.isValid()) {
        return out;
    }
    // The header carries the first picture's timestamp. From here on the early exits return out,
    // not an empty list, because header() has already marked it as sent and it would otherwise be
    // lost.
    if (!m_headerSent) {
        out = header(timestamp);
        if (!m_context) {
            return out;
        }
    }
    QVideoFrame mapped(picture);
    if (avFormatOf(mapped.pixelFormat()) == AV_PIX_FMT_NONE) {
        // Formats libswscale cannot read (compressed, textures) go through
        // Qt's own conversion.
        const QImage image = picture.toImage().convertToFormat(QImage::Format_RGB32);
        // On little-endian machines Format_RGB32 lies in memory as B, G, R, X, so rows can be
        // copied into BGRX8888 unchanged.
        mapped = QVideoFrame(QVideoFrameFormat(image.size(), QVideoFrameFormat::Format_BGRX8888));
        if (!mapped.map(QVideoFrame::WriteOnly)) {
            return out;
        }
        // Row by row, since the two sides may pad their rows differently; the shorter stride
        // limits each copy.
        for (int row = 0; row < image.height(); ++row) {
            std::memcpy(mapped.bits(0) + qsizetype(row) * mapped.bytesPerLine(0),
                        image.constScanLine(row),
                        std::min<qsizetype>(image.bytesPerLine(), mapped.bytesPerLine(0)));
        }
        mapped.unmap();
    }
    if (!mapped.map(QVideoFrame::ReadOnly)) {
        return out;
    }
    const bool ready = prepareInput(mapped);
    if (ready) {
        // The encoder wants rising timestamps.
        m_lastPts = std::max<qint64>(m_lastPts + 1, timestamp);
        m_input->pts = m_lastPts;
        // NONE leaves the choice of picture type to the encoder.
        m_input->pict_type = keyFrame ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        // The encoder copies planes it does not own before this returns.
        avcodec_send_frame(m_context.get(), m_input.get());
    }
    // m_input may point into the mapped memory, so it lets go before the unmap.
    av_frame_unref(m_input.get());
    mapped.unmap();
    if (ready) {
        out.append(drain());
    }
    return out;
}

// Takes every packet the encoder has ready and turns each into one message stamped with its dts.
// The loop ends at the first nonzero result, normally the encoder asking for more input.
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
        // A packet holding nothing but delimiters produces no message.
        if (!units.isEmpty()) {
            const bool key = m_packet->flags & AV_PKT_FLAG_KEY;
            // The composition offset is how long after decoding a picture is shown; it is 0 while
            // pts and dts agree.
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
