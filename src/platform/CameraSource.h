#pragma once

#include "CaptureSource.h"

#include <QAudioFormat>
#include <QMediaCaptureSession>
#include <QMutex>
#include <QVideoSink>

#include <memory>

class QAudioSource;
class QCamera;
class QIODevice;

// The machine's cameras and default microphone through Qt Multimedia.
// Pictures keep the camera's own format; without a microphone only
// pictures come.
class CameraSource : public CaptureSource {
    Q_OBJECT

public:
    explicit CameraSource(QObject* parent = nullptr);
    ~CameraSource() override;

    static bool isAvailable();

    void start(const Settings& settings) override;
    void stop() override;
    bool hasAudio() const override { return bool(m_microphone); }
    bool switchCamera() override;

private:
    void startCamera();
    void stopCamera();
    void startMicrophone();
    // On the camera's thread.
    void onCameraFrame(const QVideoFrame& frame);
    void onMicrophoneData();

    Settings m_settings;
    std::unique_ptr<QCamera> m_camera;
    int m_cameraIndex = 0;
    QMediaCaptureSession m_session;
    QVideoSink m_cameraFrames;
    QMutex m_mutex; // m_running and m_lastPicture, shared with the camera's thread
    bool m_running = false;
    qint64 m_lastPicture = 0;
    std::unique_ptr<QAudioSource> m_microphone;
    QIODevice* m_microphoneDevice = nullptr;
    QAudioFormat m_microphoneFormat;
};
