/*
 * Passes pictures and PCM to one MediaEncoder and emits each message it returns, in order.
 */
#include "EncoderWorker.h"

namespace media {

EncoderWorker::EncoderWorker(std::shared_ptr<std::atomic<int>> queuedPictures)
    : m_queuedPictures(std::move(queuedPictures)) {}

bool EncoderWorker::open(const VideoSettings& video, const std::optional<AudioSettings>& audio) {
    return m_encoder.open(video, audio);
}

void EncoderWorker::video(const QVideoFrame& picture, qint64 captureTime) {
    // Falls before the picture is encoded, even if no message comes of it.
    --*m_queuedPictures;
    // The exchange clears the wish as it is read, so several requests before a picture ask for one
    // key frame.
    for (const auto& message :
         m_encoder.encodeVideo(picture, captureTime, std::exchange(m_keyFrameWanted, false))) {
        emit videoEncoded(message.timestamp, message.body);
    }
}

void EncoderWorker::audio(const QByteArray& pcm, const QAudioFormat& format, qint64 captureTime) {
    for (const auto& message : m_encoder.encodeAudio(pcm, format, captureTime)) {
        emit audioEncoded(message.timestamp, message.body);
    }
}

void EncoderWorker::requestKeyFrame() {
    m_keyFrameWanted = true;
}

} // namespace media
