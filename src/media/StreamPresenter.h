#pragma once

#include "FrameMailbox.h"
#include "PlaybackStatistics.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QThread>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

class PictureSink;

#include <atomic>
#include <memory>

namespace rtmp {
class NetStream;
}

namespace media {

class PcmOutput;
class DecoderWorker;
class PictureFitter;

// Plays what a NetStream releases: H.264 and AAC are decoded on a thread
// of their own; the newest picture goes to the video sink, or made ready
// on that thread to a picture sink (a slower screen skips pictures rather
// than queue them), the sound to the default output.
// While sound plays, pictures wait as long as the sound output holds its
// sound, so the two are seen and heard together.
// Destroying it stops everything at once: no sound and no picture after
// the destructor.
class StreamPresenter : public QObject {
    Q_OBJECT

public:
    // Video messages waiting for the decoder beyond this are dropped up to
    // the next key frame, so a decoder that cannot keep up lags boundedly.
    static constexpr int maxQueuedVideo = 90;
    // Pictures waiting for their sound beyond this are dropped, oldest first.
    static constexpr int maxWaitingFrames = 30;

    // A null stream: the messages come through onVideo() and onAudio().
    explicit StreamPresenter(rtmp::NetStream* stream, QObject* parent = nullptr);
    ~StreamPresenter() override;

    // What the stream released.
    void onVideo(quint32 timestamp, const QByteArray& body);
    void onAudio(quint32 timestamp, const QByteArray& body);

    // Where pictures go, one sink or the other; nullptr detaches. The
    // newest picture already decoded is shown at once.
    void setVideoSink(QVideoSink* sink);
    QVideoSink* videoSink() const { return m_sink; }
    void setPictureSink(PictureSink* sink);
    void setAudioEnabled(bool on);
    bool isAudioEnabled() const;
    // Whether sound handed over could be heard (on, and a device found).
    bool wantsSound() const;
    // Whether sound is going to an output device now.
    bool isPlayingAudio() const;
    // How long the sound output holds what it is given before it is heard.
    qint64 audioDelayMs() const;
    QSize videoSize() const { return m_size; }
    PlaybackStatistics statistics() const;

signals:
    // The first decoded picture reached the sink.
    void firstFrame();
    // Any picture reached the sink.
    void pictureShown();
    void videoSizeChanged(QSize size);
    // Nothing can be decoded: the codec module did not open.
    void unavailable(const QString& reason);

private:
    void deliverFrame();
    void showDue();
    void show(const DecodedPicture& picture);
    // The picture for the picture sink, fitted here if the decoder's
    // thread made it for another size.
    QImage fitted(const DecodedPicture& picture, QSize size);

    QPointer<rtmp::NetStream> m_stream;
    QPointer<QVideoSink> m_sink;
    PictureSink* m_pictureSink = nullptr;
    std::unique_ptr<PictureFitter> m_fitter;
    QThread m_thread;
    DecoderWorker* m_worker = nullptr;
    std::shared_ptr<FrameMailbox> m_mailbox;
    std::shared_ptr<std::atomic<int>> m_queuedVideo;
    std::unique_ptr<PcmOutput> m_audio;
    std::optional<DecodedPicture> m_last;
    // Pictures waiting for their sound: when each is due, on m_clock.
    QList<QPair<qint64, DecodedPicture>> m_waiting;
    QElapsedTimer m_clock;
    QTimer m_waitTimer;
    QSize m_size;
    // Arrival times of the latest video messages, by their timestamps.
    QList<QPair<quint32, qint64>> m_arrivals;
    PlaybackStatistics m_statistics;
    bool m_dropUntilKeyFrame = false;
    bool m_firstFrameShown = false;
};

} // namespace media
