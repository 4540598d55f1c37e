#pragma once

#include "AudioEncoder.h"
#include "VideoEncoder.h"

#include <optional>

namespace media {

// A publisher's pictures and sound to RTMP video and audio message bodies
// on one timeline: timestamps count from the first capture of either, so
// a player lines the two up again.
class MediaEncoder {
public:
    // Without audio settings only video is encoded.
    bool open(const VideoSettings& video, const std::optional<AudioSettings>& audio);
    bool hasAudio() const { return m_audio.isOpen(); }

    QList<EncodedMedia> encodeVideo(const QVideoFrame& picture, qint64 captureTime,
                                    bool keyFrame = false);
    QList<EncodedMedia> encodeAudio(const QByteArray& pcm, const QAudioFormat& format,
                                    qint64 captureTime);

private:
    quint32 timestampOf(qint64 captureTime);

    VideoEncoder m_video;
    AudioEncoder m_audio;
    std::optional<qint64> m_start;
};

} // namespace media
