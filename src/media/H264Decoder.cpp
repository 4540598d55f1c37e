/*
 * Decodes length-prefixed H.264 packets and gives out the newest finished picture as a
 * QVideoFrame. configure() must accept a configuration record first; it opens the libav context
 * and sets the length size that isWellFormed() checks with. decode() then sends a packet, takes
 * out the finished pictures and passes them through toVideoFrame(), which first converts layouts
 * other than 8-bit 4:2:0. The libav frames, the packet and the converter are kept for reuse
 * between calls.
 */
#include "H264Decoder.h"

#include "AvcFormat.h"
#include "LibavDecoding.h"
#include "YuvFrame.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace media {

bool H264Decoder::configure(const QByteArray& configurationRecord) {
    // Dropped first, so after a refused record decode() gives nothing until another one is
    // accepted.
    m_context.reset();
    const auto configuration = parseAvcConfiguration(configurationRecord);
    if (!configuration) {
        return false;
    }
    m_nalLengthSize = configuration->nalLengthSize;
    m_context = openDecoder(AV_CODEC_ID_H264, configurationRecord, [](AVCodecContext& context) {
        context.max_pixels = maxPixels;
        // Live pictures go out as soon as they are decoded: no frame
        // threads holding pictures back.
        context.flags |= AV_CODEC_FLAG_LOW_DELAY;
        context.thread_count = 1;
    });
    if (!m_context) {
        return false;
    }
    if (!m_picture) {
        m_picture.reset(av_frame_alloc());
        m_packet.reset(av_packet_alloc());
    }
    return m_picture && m_packet;
}

bool H264Decoder::isWellFormed(const QByteArray& nalUnits) const {
    return isWellFormedNalUnits(nalUnits, m_nalLengthSize);
}

std::optional<QVideoFrame> H264Decoder::decode(const QByteArray& nalUnits, qint64 timestamp) {
    // libav takes an empty packet as the end of the stream and would accept no more after it.
    if (!m_context || nalUnits.isEmpty()) {
        return std::nullopt;
    }
    if (!sendPacket(m_context.get(), m_packet.get(), nalUnits, timestamp)) {
        return std::nullopt;
    }
    std::optional<QVideoFrame> newest;
    while (avcodec_receive_frame(m_context.get(), m_picture.get()) == 0) {
        newest = toVideoFrame(m_picture.get());
        // The message's timestamp rides along, so the screen can tell
        // when the picture arrived.
        if (newest->isValid() && m_picture->pts != AV_NOPTS_VALUE) {
            // Milliseconds to the microseconds QVideoFrame uses: 40 becomes 40000.
            newest->setStartTime(m_picture->pts * 1000);
        }
        av_frame_unref(m_picture.get());
    }
    return newest;
}

QVideoFrame H264Decoder::toVideoFrame(const AVFrame* picture) {
    if (picture->width <= 0 || picture->height <= 0) {
        return {};
    }
    const auto format = AVPixelFormat(picture->format);
    // YUVJ420P has the same planes as YUV420P and differs only in its full value range.
    if (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P) {
        return nv12VideoFrame(picture);
    }
    // Other layouts (4:2:2, 4:4:4, high bit depth) go through swscale.
    m_converter.reset(sws_getCachedContext(
        m_converter.release(), picture->width, picture->height, format, picture->width,
        picture->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
    // sws_getCachedContext() reuses or frees the context released to it, so nothing is left to
    // free when it returns null.
    if (!m_converter) {
        return {};
    }
    if (!m_converted || m_converted->width != picture->width ||
        m_converted->height != picture->height) {
        m_converted.reset(av_frame_alloc());
        m_converted->format = AV_PIX_FMT_YUV420P;
        m_converted->width = picture->width;
        m_converted->height = picture->height;
        if (av_frame_get_buffer(m_converted.get(), 0) < 0) {
            // With no frame kept here, the next picture to convert tries the allocation again.
            m_converted.reset();
            return {};
        }
    }
    sws_scale(m_converter.get(), picture->data, picture->linesize, 0, picture->height,
              m_converted->data, m_converted->linesize);
    return nv12VideoFrame(m_converted.get());
}

} // namespace media
