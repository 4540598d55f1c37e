#pragma once

#include "MediaSettings.h"
#include "NetConnection.h"
#include "NetStream.h"
#include "SendBacklog.h"

#include <QAudioFormat>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QVideoFrame>

#include <atomic>
#include <memory>
#include <optional>

namespace media {

class EncoderWorker;

// One live stream to a media server: its own connection, the publish
// command, the stream's metadata, then H.264 and AAC encoded on a thread
// of their own and written to the stream on the thread that owns this
// object. Pictures and sound may be handed over from any thread; they are
// taken from publishing() to stop() or closed(). The three state getters
// may be read from any thread too.
//
// A link too slow for the stream: once more than maxWaitingMs of media
// wait to be sent, video is dropped (the sound goes on) until the link has
// caught up and the encoder has made the key frame it is asked for; each
// such episode is one line in the log. An encoder that cannot keep up
// drops pictures rather than queue them.
class StreamPublisher : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 maxWaitingMs = 1000;
    // Video comes back when no more than this waits.
    static constexpr qint64 resumeWaitingMs = 300;
    static constexpr int maxQueuedPictures = 3;

    explicit StreamPublisher(QObject* parent = nullptr);
    ~StreamPublisher() override;

    // Connects to `serverUrl` and publishes `streamName` as the stream name
    // argument, as it is. Without audio settings only video is published.
    void start(const QString& serverUrl, const QString& streamName, const VideoSettings& video,
               const std::optional<AudioSettings>& audio);
    // Nothing is sent once this returns, and nothing is emitted for it.
    void stop();

    // Safe from any thread.
    void publishVideo(const QVideoFrame& picture, qint64 captureTime);
    void publishAudio(const QByteArray& pcm, const QAudioFormat& format, qint64 captureTime);

    bool isPublishing() const { return m_publishing; }
    bool isDroppingVideo() const { return m_dropping; }
    // Pictures written to the stream since the start.
    qint64 videoMessagesSent() const { return m_videoSent; }

signals:
    void publishing();
    // The connection failed or ended, the server refused the name, or the
    // encoders did not open (their log says why); `reason` says which.
    void closed(const QString& reason);
    void videoDropStarted(qint64 waitingMs);
    void videoDropEnded(qint64 droppedMessages);

private:
    void onConnectionStatus(const QString& code);
    void onStreamStatus(const QString& code, const rtmp::AmfValue& info);
    void startEncoding();
    void stopEncoding();
    void close(const QString& reason);
    void sendVideo(quint32 timestamp, const QByteArray& body);
    void sendAudio(quint32 timestamp, const QByteArray& body);

    QString m_streamName;
    VideoSettings m_video;
    std::optional<AudioSettings> m_audio;
    bool m_active = false;

    rtmp::NetConnection m_connection;
    std::unique_ptr<rtmp::NetStream> m_stream;
    QThread m_thread;
    // Whom pictures and sound go to, guarded for the capturing threads.
    QMutex m_workerMutex;
    EncoderWorker* m_worker = nullptr;
    std::shared_ptr<std::atomic<int>> m_queuedPictures; // the worker's
    quint64 m_generation = 0; // of the worker; grows at every start and stop

    SendBacklog m_backlog;
    std::atomic<bool> m_publishing = false;
    std::atomic<bool> m_dropping = false;
    bool m_keyFrameAsked = false;
    qint64 m_dropped = 0;
    std::atomic<qint64> m_videoSent = 0;
};

} // namespace media
