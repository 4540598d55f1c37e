#pragma once

#include "FfmpegHandles.h"

#include <QByteArray>

#include <functional>

namespace media {

// What every libavcodec decoder class does the same way.

// A decoder of `id` opened with the stream's configuration as extradata;
// `setUp` sets options before it opens. Null when libavcodec refuses.
CodecContextPtr openDecoder(AVCodecID id, const QByteArray& configuration,
                            const std::function<void(AVCodecContext&)>& setUp = {});
// Hands `data` to the decoder as one packet stamped `timestamp`; false
// when the decoder refused it.
bool sendPacket(AVCodecContext* context, AVPacket* packet, const QByteArray& data,
                qint64 timestamp = AV_NOPTS_VALUE);

} // namespace media
