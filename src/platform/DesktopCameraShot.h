#pragma once

#include "Multimedia.h"

#include <QObject>
#include <QTimer>

#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

// One picture from the machine's camera, or from the test pattern where
// there is none or the camera choice is "test-pattern". The machine's
// cameras are first looked at here: asking starts the multimedia backend.
class DesktopCameraShot : public QObject, public media::CameraShot {
    Q_OBJECT

public:
    // A camera needs a moment to settle its exposure; its first frames are
    // dark, so this many are let go.
    static constexpr int framesToSettle = 5;
    static constexpr int cameraTimeoutMs = 5000;

    DesktopCameraShot(const QString& cameraChoice, Done done);
    ~DesktopCameraShot() override;

private:
    void onFrame(const QVideoFrame& frame);
    void finish(const QImage& picture, const QString& refusal);
    void stopCamera();

    Done m_done;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QVideoSink> m_frames;
    std::unique_ptr<QCamera> m_camera;
    int m_framesSeen = 0;
    QTimer m_timeout;
};
