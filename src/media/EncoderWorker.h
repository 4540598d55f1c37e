#pragma once

#include "MediaEncoder.h"

#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QVideoFrame>

#include <atomic>
#include <memory>

namespace media {

// Lives on the encoding thread: takes pictures and sound by queued calls
// and sends message bodies back by queued signals. Opened before it moves
// to its thread.
class EncoderWorker : public QObject {
    Q_OBJECT

public:
    explicit EncoderWorker(std::shared_ptr<std::atomic<int>> queuedPictures);

    bool open(const VideoSettings& video, const std::optional<AudioSettings>& audio);
    bool hasAudio() const { return m_encoder.hasAudio(); }

public slots:
    void video(const QVideoFrame& picture, qint64 captureTime);
    void audio(const QByteArray& pcm, const QAudioFormat& format, qint64 captureTime);
    // The next picture starts a group of pictures a player can start at.
    void requestKeyFrame();

signals:
    void videoEncoded(quint32 timestamp, const QByteArray& body);
    void audioEncoded(quint32 timestamp, const QByteArray& body);

private:
    MediaEncoder m_encoder;
    std::shared_ptr<std::atomic<int>> m_queuedPictures;
    bool m_keyFrameWanted = false;
};

} // namespace media
