/*
 * Decodes H.264 into QVideoFrames through libavcodec. configure() builds a fresh codec context
 * around the configuration record, and until it has done so decode() returns nothing. decode()
 * copies the NAL units into a packet, sends it and drains the finished pictures, passing each
 * through toVideoFrame(), which converts layouts other than planar 8-bit 4:2:0. The picture,
 * packet and conversion buffers are members reused from call to call, so two calls must not
 * overlap.
 */
#include "VideoDecoder.h"

#include "YuvFrame.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <cstring>

namespace media {

bool VideoDecoder::configure(const QByteArray& configurationRecord) {
    // Dropped first, so a failed setup leaves isConfigured() false instead of keeping a decoder
    // for the old stream.
    m_context.reset();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec) {
        return false;
    }
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context) {
        return false;
    }
    // The context frees extradata itself, so it must come from libavutil's allocator. The zeroed
    // padding is there because bitstream readers may read past the end; extradata_size below
    // leaves it out.
    context->extradata = static_cast<uint8_t*>(
        av_mallocz(configurationRecord.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!context->extradata) {
        return false;
    }
    std::memcpy(context->extradata, configurationRecord.constData(), configurationRecord.size());
    context->extradata_size = int(configurationRecord.size());
    context->max_pixels = maxPixels;
    // Live pictures go out as soon as they are decoded: no frame threads
    // holding pictures back.
    context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    context->thread_count = 1;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) {
        return false;
    }
    m_context = std::move(context);
    if (!m_picture) {
        m_picture.reset(av_frame_alloc());
        m_packet.reset(av_packet_alloc());
    }
    return m_picture && m_packet;
}

std::optional<QVideoFrame> VideoDecoder::decode(const QByteArray& nalUnits, qint64 timestamp) {
    if (!m_context || nalUnits.isEmpty()) {
        return std::nullopt;
    }
    // The packet gets its own padded buffer, which a QByteArray does not promise to have.
    if (av_new_packet(m_packet.get(), int(nalUnits.size())) < 0) {
        return std::nullopt;
    }
    std::memcpy(m_packet->data, nalUnits.constData(), nalUnits.size());
    m_packet->pts = timestamp;
    m_packet->dts = timestamp;
    const int sent = avcodec_send_packet(m_context.get(), m_packet.get());
    av_packet_unref(m_packet.get());
    if (sent < 0 && sent != AVERROR(EAGAIN)) {
        return std::nullopt;
    }
    std::optional<QVideoFrame> newest;
    // One packet may release several pictures; each overwrites the one before, so only the last is
    // returned.
    while (avcodec_receive_frame(m_context.get(), m_picture.get()) == 0) {
        newest = toVideoFrame(m_picture.get());
        av_frame_unref(m_picture.get());
    }
    return newest;
}

QVideoFrame VideoDecoder::toVideoFrame(const AVFrame* picture) {
    if (picture->width <= 0 || picture->height <= 0) {
        return {};
    }
    const auto format = AVPixelFormat(picture->format);
    if (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P) {
        return yuv420VideoFrame(picture);
    }
    // Other layouts (4:2:2, 4:4:4, high bit depth) go through swscale.
    m_converter.reset(sws_getCachedContext(
        m_converter.release(), picture->width, picture->height, format, picture->width,
        picture->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!m_converter) {
        return {};
    }
    // The target buffer is kept while the picture size stays the same and replaced when it
    // changes.
    if (!m_converted || m_converted->width != picture->width ||
        m_converted->height != picture->height) {
        m_converted.reset(av_frame_alloc());
        m_converted->format = AV_PIX_FMT_YUV420P;
        m_converted->width = picture->width;
        m_converted->height = picture->height;
        if (av_frame_get_buffer(m_converted.get(), 0) < 0) {
            m_converted.reset();
            return {};
        }
    }
    sws_scale(m_converter.get(), picture->data, picture->linesize, 0, picture->height,
              m_converted->data, m_converted->linesize);
    return yuv420VideoFrame(m_converted.get());
}

} // namespace media
