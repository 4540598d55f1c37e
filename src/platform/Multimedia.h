#pragma once

#include "CameraPublisher.h"
#include "PictureSink.h"
#include "PlaybackStatistics.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

// What the multimedia module gives the app: all that needs Qt Multimedia
// (playing a stream, the camera broadcast, sounds, a camera picture). The
// module is opened on the first of these, so that start-up maps none of Qt
// Multimedia and the sound libraries it brings. Only these plain interfaces
// cross between program and module: each has its own copy of the Qt
// classes they share, and a Qt object of one side is never handed to the
// other (a video sink goes across as the QObject it is).
namespace media {

// One played stream: its messages to the screen and the speakers. Nothing
// is shown or heard once it is destroyed.
class StreamPlayback {
public:
    struct Events {
        // The first decoded picture reached the sink.
        std::function<void()> firstFrame;
        // Any picture reached the sink.
        std::function<void()> pictureShown;
        // Nothing can be decoded (the codecs did not open); says why.
        std::function<void(const QString& reason)> unavailable;
    };

    virtual ~StreamPlayback() = default;
    virtual void video(quint32 timestamp, const QByteArray& body) = 0;
    virtual void audio(quint32 timestamp, const QByteArray& body) = 0;
    // Where pictures go, one sink or the other: a QVideoSink (a
    // VideoOutput's videoSink), or a picture window; nullptr detaches.
    virtual void setVideoSink(QObject* sink) = 0;
    virtual void setPictureSink(PictureSink* sink) = 0;
    virtual void setAudioEnabled(bool on) = 0;
    virtual bool isAudioEnabled() const = 0;
    // Whether sound handed over could be heard: on, and a device to play
    // it. Sound nobody hears need not wake anyone before the next picture.
    virtual bool wantsSound() const = 0;
    virtual PlaybackStatistics statistics() const = 0;
};

// The device's camera and microphone published as one live stream, with
// its preview; CameraPublisher's calls, its status texts through `status`.
class CameraStream {
public:
    virtual ~CameraStream() = default;
    virtual void setAdaptiveStreaming(bool on) = 0;
    virtual void setParameters(const PublisherParameters& parameters) = 0;
    virtual void start(const QString& serverUrl, const QString& streamName,
                       const QRect& previewRect) = 0;
    virtual void setPreviewPosition(const QRect& previewRect) = 0;
    virtual void stop() = 0;
    virtual void switchCamera() = 0;
    // A QVideoSink; nullptr stops drawing the preview.
    virtual void setPreviewSink(QObject* sink) = 0;
};

// One picture from the camera (or the test pattern where there is none),
// told once: the picture, or a null image and why there is none.
// Destroying it stops the camera.
class CameraShot {
public:
    using Done = std::function<void(const QImage& picture, const QString& refusal)>;
    virtual ~CameraShot() = default;
};

class Multimedia {
public:
    virtual ~Multimedia() = default;
    virtual std::unique_ptr<StreamPlayback> playback(StreamPlayback::Events events) = 0;
    // cameraChoice as the settings have it ("test-pattern" forces the pattern).
    virtual std::unique_ptr<CameraStream>
    cameraStream(const QString& cameraChoice, std::function<void(const QString& text)> status) = 0;
    // Starts a short sound file without waiting for it.
    virtual void playSound(const QUrl& source) = 0;
    virtual std::unique_ptr<CameraShot> takePicture(const QString& cameraChoice,
                                                    CameraShot::Done done) = 0;
};

// The module's one entry; what it returns lives until the program ends.
using MakeMultimedia = Multimedia* (*)();
inline constexpr const char* makeMultimediaSymbol = "brizzolanMakeMultimedia";

} // namespace media
