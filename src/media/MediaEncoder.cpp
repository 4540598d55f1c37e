/*
 * Passes pictures and PCM to a video and an audio encoder, stamped from one shared start. open()
 * comes first and clears that start; whichever capture is encoded next sets it again. Sound is
 * dropped, and does not set the start, while the audio encoder is closed.
 */
#include "MediaEncoder.h"

#include "LibavLog.h"

namespace media {

bool MediaEncoder::open(const VideoSettings& video, const std::optional<AudioSettings>& audio) {
    quietenLibav();
    m_start.reset();
    if (!m_video.open(video)) {
        return false;
    }
    if (audio && !m_audio.open(*audio)) {
        return false;
    }
    return true;
}

quint32 MediaEncoder::timestampOf(qint64 captureTime) {
    if (!m_start) {
        m_start = captureTime;
    }
    // A start of 5000 and a capture at 5040 give 40; a capture from before the start gives 0
    // instead of wrapping.
    return quint32(std::max<qint64>(0, captureTime - *m_start));
}

QList<EncodedMedia> MediaEncoder::encodeVideo(const QVideoFrame& picture, qint64 captureTime,
                                              bool keyFrame) {
    return m_video.encode(picture, timestampOf(captureTime), keyFrame);
}

QList<EncodedMedia> MediaEncoder::encodeAudio(const QByteArray& pcm, const QAudioFormat& format,
                                              qint64 captureTime) {
    if (!m_audio.isOpen()) {
        return {};
    }
    return m_audio.encode(pcm, format, timestampOf(captureTime));
}

} // namespace media
