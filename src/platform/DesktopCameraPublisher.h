#pragma once

#include "CameraPublisher.h"
#include "MediaEncoder.h"
#include "NetConnection.h"
#include "NetStream.h"
#include "TestPattern.h"

#include <QAudioFormat>
#include <QMediaCaptureSession>
#include <QVideoSink>

#include <memory>

class QAudioSource;
class QCamera;
class QIODevice;

// Desktop publisher: Qt Multimedia's camera and microphone when the machine
// has them, else the built-in test pattern and its tone; the camera choice
// "test-pattern" (--camera, BRIZZOLAN_CAMERA) forces the pattern. Without a
// microphone it publishes video only. The preview is drawn into the sink
// the view hands over (a VideoOutput placed at the preview rectangle).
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
    void setPreviewSink(QVideoSink* sink) override;

    QRect previewRect() const { return m_previewRect; }
    bool isPublishing() const { return m_publishing; }
    bool usesTestPattern() const { return m_useTestPattern; }

private:
    void onConnectionStatus(const QString& code);
    void onStreamStatus(const QString& code, const rtmp::AmfValue& info);
    void startSources();
    void stopSources();
    void startCamera();
    void startMicrophone();
    void onPicture(const QImage& picture, qint64 captureTime);
    void onCameraFrame(const QVideoFrame& frame);
    void onSound(const QByteArray& pcm, const QAudioFormat& format, qint64 captureTime);
    void onMicrophoneData();
    void closeBySelf(const QString& reason);
    void finish();

    bool m_useTestPattern = false;
    PublisherParameters m_parameters;
    QRect m_previewRect;
    QPointer<QVideoSink> m_previewSink;
    QString m_streamName;
    bool m_active = false;
    bool m_publishing = false;

    rtmp::NetConnection m_connection;
    std::unique_ptr<rtmp::NetStream> m_stream;
    media::MediaEncoder m_encoder;

    media::TestPattern m_pattern;
    qint64 m_patternFrames = 0;
    std::unique_ptr<QCamera> m_camera;
    int m_cameraIndex = 0;
    QMediaCaptureSession m_session;
    QVideoSink m_cameraFrames;
    qint64 m_lastEncoded = 0;
    std::unique_ptr<QAudioSource> m_microphone;
    QIODevice* m_microphoneDevice = nullptr;
    QAudioFormat m_microphoneFormat;
};
