#pragma once

#include "EncodedMedia.h"
#include "MediaSettings.h"

#include <QAudioFormat>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QVideoFrame>

#include <memory>
#include <optional>

namespace media {

// What the codec module gives the app. The module holds everything that
// links FFmpeg and is opened on the first play or broadcast, so that an app
// that never plays a stream never loads the codec libraries.

// One played stream's FLV tag bodies to pictures and PCM.
class StreamDecoder {
public:
    virtual ~StreamDecoder() = default;
    virtual std::optional<QVideoFrame> video(quint32 timestamp, const QByteArray& body) = 0;
    // Interleaved 16-bit stereo PCM at 44.1 kHz (decodedAudioFormat());
    // empty when nothing decoded.
    virtual QByteArray audio(const QByteArray& body) = 0;
};

// A publisher's pictures and sound to RTMP message bodies on one timeline.
class StreamEncoder {
public:
    virtual ~StreamEncoder() = default;
    // Without audio settings only video is encoded.
    virtual bool open(const VideoSettings& video, const std::optional<AudioSettings>& audio) = 0;
    virtual bool hasAudio() const = 0;
    virtual QList<EncodedMedia> encodeVideo(const QVideoFrame& picture, qint64 captureTime,
                                            bool keyFrame) = 0;
    virtual QList<EncodedMedia> encodeAudio(const QByteArray& pcm, const QAudioFormat& format,
                                            qint64 captureTime) = 0;
};

// Decoded pictures to RGB for a window drawn without OpenGL.
class PictureFitter {
public:
    virtual ~PictureFitter() = default;
    // `picture` (NV12) in an RGB32 image of `size`: the aspect kept, black
    // around, its colour space and range honoured. Null when it cannot be.
    virtual QImage fit(const QVideoFrame& picture, QSize size) = 0;
};

class MediaCodecs {
public:
    virtual ~MediaCodecs() = default;
    virtual std::unique_ptr<StreamDecoder> decoder() = 0;
    virtual std::unique_ptr<StreamEncoder> encoder() = 0;
    virtual std::unique_ptr<PictureFitter> fitter() = 0;
};

inline QAudioFormat decodedAudioFormat() {
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// The module's one entry; what it returns lives until the program ends.
using MakeMediaCodecs = MediaCodecs* (*)();
inline constexpr const char* makeMediaCodecsSymbol = "brizzolanMakeMediaCodecs";

} // namespace media
