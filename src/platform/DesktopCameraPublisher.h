#pragma once

#include "CameraPublisher.h"
#include "CaptureSource.h"
#include "StreamPublisher.h"

#include <QThread>
#include <QVideoSink>

#include <atomic>
#include <functional>
#include <memory>

// Desktop publisher: captures from a CaptureSource (the machine's camera
// and microphone when it has a camera, else the built-in test pattern and
// its tone; the camera choice "test-pattern" (--camera, BRIZZOLAN_CAMERA)
// forces the pattern) and hands pictures and sound to a StreamPublisher,
// which encodes them on a thread of its own and runs the connection on
// another, so that neither the encoding nor the writes to the server take
// the window's thread. The preview is drawn into
// the sink the view hands over (a VideoOutput placed at the preview
// rectangle).
//
// Status texts: "connecting", "publishing", "stopped" after stop(), and
// "closed" when it closes by itself.
class DesktopCameraPublisher : public CameraPublisher {
    Q_OBJECT

public:
    static inline const QString testPatternChoice = QStringLiteral("test-pattern");

    explicit DesktopCameraPublisher(const QString& cameraChoice = {}, QObject* parent = nullptr);
    ~DesktopCameraPublisher() override;

    void setAdaptiveStreaming(bool on) override;
    void setParameters(const PublisherParameters& parameters) override;
    void start(const QString& serverUrl, const QString& streamName,
               const QRect& previewRect) override;
    void setPreviewPosition(const QRect& previewRect) override;
    void stop() override;
    void switchCamera() override;
    void setPreviewSink(QObject* sink) override;

    QRect previewRect() const { return m_previewRect; }
    bool isPublishing() const { return m_stream->isPublishing(); }
    bool usesTestPattern() const { return m_useTestPattern; }
    // Its signals come on the connection's thread.
    const media::StreamPublisher& stream() const { return *m_stream; }

private:
    // On the source's thread.
    void onPicture(const QVideoFrame& picture, qint64 captureTime);
    // On the connection's thread: `then` runs on this one, unless a start
    // or stop came in between.
    void tellLater(std::function<void()> then);
    void finish();

    bool m_useTestPattern = false;
    PublisherParameters m_parameters;
    QRect m_previewRect;
    QPointer<QVideoSink> m_previewSink;
    bool m_active = false;
    std::atomic<quint64> m_generation = 0; // grows at every start and stop

    std::unique_ptr<CaptureSource> m_source;
    QThread m_connectionThread;
    QObject m_onConnectionThread; // where calls to be run there are sent
    // Made and destroyed on m_connectionThread, the thread it belongs to.
    std::unique_ptr<media::StreamPublisher> m_stream;
};
