#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QTimer>
#include <QVideoFrame>

#include <functional>
#include <optional>

namespace media {

// A camera and microphone stand-in: a moving picture with a frame counter
// and, along the bottom, the capture time (ms since the epoch) as two rows of
// black and white blocks that readCaptureTime() decodes again after
// encoding and decoding. Once a second, on the full wall-clock second, a
// block in the corner flashes white and the tone beeps for flashMs, so
// sound and picture can be lined up at the far end; a small block keeps
// the rest readable at low bit rates. Pictures are drawn straight into
// YUV 4:2:0 planes, the format the encoder takes.
class TestPattern : public QObject {
    Q_OBJECT

public:
    static constexpr int flashMs = 100;
    static constexpr int beepHz = 1000;
    static constexpr int audioChunkMs = 20;

    explicit TestPattern(QObject* parent = nullptr);

    void start(QSize size, int frameRate, int audioSampleRate = 22050);
    void stop();
    bool isRunning() const { return m_running; }

    // The picture taken at `captureTime` (YUV420P, BT.601 video range).
    static QVideoFrame render(QSize size, qint64 captureTime, qint64 frameNumber);
    // Where the flash block is drawn.
    static QRect flashBlock(QSize size);
    // The mono 16-bit tone for `samples` samples from `captureTime`.
    static QByteArray tone(int sampleRate, qint64 captureTime, int samples);
    static QAudioFormat audioFormat(int sampleRate);
    // Whether the pattern flashes (and beeps) at this time.
    static bool isFlashTime(qint64 captureTime);

    // The capture time a picture of the pattern carries, however scaled;
    // empty when the blocks do not read back as a valid time. The picture
    // holds the time's low bits; the rest is taken from `near` (ms since
    // the epoch; 0 means now), which must lie within 3 weeks of it.
    static std::optional<qint64> readCaptureTime(const QImage& picture, qint64 near = 0);
    static std::optional<qint64> readCaptureTime(const QVideoFrame& frame, qint64 near = 0);

signals:
    void videoFrame(const QVideoFrame& picture, qint64 captureTime);
    void audioSamples(const QByteArray& pcm, const QAudioFormat& format, qint64 captureTime);

private:
    void nextFrame();
    void nextSound();

    QSize m_size;
    int m_sampleRate = 22050;
    bool m_running = false;
    int m_frameRate = 15;
    qint64 m_frameNumber = 0;
    QElapsedTimer m_videoClock;
    qint64 m_audioStart = 0;
    qint64 m_samplesMade = 0;
    QElapsedTimer m_audioClock;
    QTimer m_videoTimer;
    QTimer m_audioTimer;
};

} // namespace media
