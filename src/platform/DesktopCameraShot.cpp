/*
 * Takes a single picture and tells it once through m_done, with a null picture and a reason when
 * the camera times out. The test pattern, a settled camera frame and the timeout all end in
 * finish(), which shuts the camera down before telling. Destroying the shot earlier stops the
 * camera and tells nothing.
 */
#include "DesktopCameraShot.h"

#include "TestPattern.h"

#include <QCamera>
#include <QDateTime>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace {
const QSize patternSize(960, 720);
} // namespace

DesktopCameraShot::DesktopCameraShot(const QString& cameraChoice, Done done)
    : m_done(std::move(done)) {
    if (cameraChoice == QLatin1String("test-pattern") || QMediaDevices::videoInputs().isEmpty()) {
        const QImage frame =
            media::TestPattern::render(patternSize, QDateTime::currentMSecsSinceEpoch(), 0)
                .toImage();
        // Told on a later turn, as a camera's picture would be.
        QMetaObject::invokeMethod(
            this, [this, frame] { finish(frame, {}); }, Qt::QueuedConnection);
        return;
    }
    m_session = std::make_unique<QMediaCaptureSession>();
    m_frames = std::make_unique<QVideoSink>();
    connect(m_frames.get(), &QVideoSink::videoFrameChanged, this, &DesktopCameraShot::onFrame);
    m_session->setVideoSink(m_frames.get());
    m_camera = std::make_unique<QCamera>(QMediaDevices::defaultVideoInput());
    m_session->setCamera(m_camera.get());
    m_camera->start();
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this,
            [this] { finish({}, QStringLiteral("the camera gave no picture")); });
    m_timeout.start(cameraTimeoutMs);
}

DesktopCameraShot::~DesktopCameraShot() {
    stopCamera();
}

void DesktopCameraShot::onFrame(const QVideoFrame& frame) {
    // Invalid frames and those arriving after the camera was stopped are not counted. With
    // framesToSettle at 5, valid frames 1 to 4 return here and the fifth becomes the picture.
    if (!m_camera || !frame.isValid() || ++m_framesSeen < framesToSettle) {
        return;
    }
    finish(frame.toImage(), {});
}

// Nothing of the shot is touched after telling.
void DesktopCameraShot::finish(const QImage& picture, const QString& refusal) {
    stopCamera();
    if (m_done) {
        // Emptied before the call, so a late frame or timeout cannot tell a second time.
        std::exchange(m_done, {})(picture, refusal);
    }
}

void DesktopCameraShot::stopCamera() {
    m_timeout.stop();
    if (m_camera) {
        m_camera->stop();
        // The session lets go of the camera before it is destroyed.
        m_session->setCamera(nullptr);
        m_camera.reset();
    }
}
