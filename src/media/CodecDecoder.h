#pragma once

#include "FlvTags.h"

#include <QAudioFormat>
#include <QByteArray>
#include <QVideoFrame>

#include <memory>
#include <optional>

namespace media {

// One class per codec turns the codec's data (a tag body after its header)
// into pictures or PCM. MediaDecoder picks the class by the tag's codec id.

class VideoCodecDecoder {
public:
    virtual ~VideoCodecDecoder() = default;
    // Starts over with a sequence header's data; false when it is refused.
    virtual bool configure(const QByteArray& configuration) = 0;
    virtual bool isConfigured() const = 0;
    // Whether `data` is a packet this decoder can be given at all.
    virtual bool isWellFormed(const QByteArray& data) const = 0;
    // The newest picture the packet completed, if any. `timestamp` is the
    // presentation time in milliseconds.
    virtual std::optional<QVideoFrame> decode(const QByteArray& data, qint64 timestamp) = 0;
};

class AudioCodecDecoder {
public:
    // What every audio decoder gives out, whatever the stream's rate and
    // channels: interleaved 16-bit stereo PCM.
    static QAudioFormat outputFormat();

    virtual ~AudioCodecDecoder() = default;
    virtual bool configure(const QByteArray& configuration) = 0;
    virtual bool isConfigured() const = 0;
    // The PCM of one frame; empty when it did not decode.
    virtual QByteArray decode(const QByteArray& frame) = 0;
};

// Null for a codec we do not decode.
std::unique_ptr<VideoCodecDecoder> makeVideoDecoder(rtmp::VideoCodec codec);
std::unique_ptr<AudioCodecDecoder> makeAudioDecoder(rtmp::AudioCodec codec);

} // namespace media
