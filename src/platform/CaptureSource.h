#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QSize>
#include <QVideoFrame>

// Where a publisher's pictures and sound come from: a camera with its
// microphone, or a stand-in. Pictures and sound may be emitted on any
// thread, and listeners connect directly; capture times are ms since the
// epoch. A new kind of camera is one new class.
class CaptureSource : public QObject {
    Q_OBJECT

public:
    struct Settings {
        QSize size;
        int frameRate = 15;
        int audioSampleRate = 22050;
    };

    using QObject::QObject;

    virtual void start(const Settings& settings) = 0;
    // Nothing is emitted once this returns.
    virtual void stop() = 0;
    // Whether sound comes, once started.
    virtual bool hasAudio() const = 0;
    // False when there is no other camera to switch to.
    virtual bool switchCamera() = 0;

signals:
    // At most the frame rate asked for; any size and pixel format.
    void videoFrame(const QVideoFrame& picture, qint64 captureTime);
    void audioSamples(const QByteArray& pcm, const QAudioFormat& format, qint64 captureTime);
};
