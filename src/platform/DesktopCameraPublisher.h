#pragma once

#include "CameraPublisher.h"
#include "CaptureSource.h"
#include "StreamPublisher.h"

#include <QVideoSink>

#include <atomic>
#include <memory>

// Desktop publisher: captures from a CaptureSource (the machine's camera
// and microphone when it has a camera, else the built-in test pattern and
// its tone; the camera choice "test-pattern" (--camera, BRIZZOLAN_CAMERA)
// forces the pattern) and hands pictures and sound to a StreamPublisher,
// which encodes and sends them off this thread. The preview is drawn into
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
    bool isPublishing() const { return m_stream.isPublishing(); }
    bool usesTestPattern() const { return m_useTestPattern; }
    const media::StreamPublisher& stream() const { return m_stream; }

private:
    // On the source's thread.
    void onPicture(const QVideoFrame& picture, qint64 captureTime);
    void finish();

    bool m_useTestPattern = false;
    PublisherParameters m_parameters;
    QRect m_previewRect;
    QPointer<QVideoSink> m_previewSink;
    bool m_active = false;
    std::atomic<quint64> m_generation = 0; // grows at every start and stop

    std::unique_ptr<CaptureSource> m_source;
    media::StreamPublisher m_stream;
};
