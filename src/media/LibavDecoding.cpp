/*
 * Sets up a libavcodec context from a stream's configuration and feeds it packets. openDecoder()
 * comes first and hands its caller the context; sendPacket() then copies one body at a time into a
 * packet the caller keeps. Neither function fetches decoded output.
 */
#include "LibavDecoding.h"

#include <cstring>

namespace media {

CodecContextPtr openDecoder(AVCodecID id, const QByteArray& configuration,
                            const std::function<void(AVCodecContext&)>& setUp) {
    const AVCodec* codec = avcodec_find_decoder(id);
    if (!codec || configuration.isEmpty()) {
        return nullptr;
    }
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context) {
        return nullptr;
    }
    // libavcodec may read past the end of its input, so the buffer is padded with zeros. It must
    // come from libavutil's allocator, because libavcodec frees it with the context.
    context->extradata =
        static_cast<uint8_t*>(av_mallocz(configuration.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!context->extradata) {
        return nullptr;
    }
    std::memcpy(context->extradata, configuration.constData(), configuration.size());
    context->extradata_size = int(configuration.size());
    if (setUp) {
        setUp(*context);
    }
    if (avcodec_open2(context.get(), codec, nullptr) < 0) {
        return nullptr;
    }
    return context;
}

bool sendPacket(AVCodecContext* context, AVPacket* packet, const QByteArray& data,
                qint64 timestamp) {
    if (av_new_packet(packet, int(data.size())) < 0) {
        return false;
    }
    std::memcpy(packet->data, data.constData(), data.size());
    packet->pts = timestamp;
    packet->dts = timestamp;
    const int sent = avcodec_send_packet(context, packet);
    // The decoder keeps its own reference to the data, so the packet can be reused.
    av_packet_unref(packet);
    return sent >= 0 || sent == AVERROR(EAGAIN);
}

} // namespace media
