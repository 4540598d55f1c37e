#include "DesktopImagePicker.h"

#include "TestPattern.h"

#include <QCamera>
#include <QDateTime>
#include <QDir>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QStandardPaths>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtConcurrent/QtConcurrentRun>

Q_LOGGING_CATEGORY(lcPicker, "brizzolan.platform.picker")

namespace {
constexpr const char* testPatternChoice = "test-pattern";
const QSize patternSize(960, 720);
} // namespace

DesktopImagePicker::DesktopImagePicker(const QString& cameraChoice, QObject* parent)
    : ImagePicker(parent)
    , m_cameraChoice(cameraChoice) {
    connect(&m_preparing, &QFutureWatcher<PickedPicture>::finished, this,
            &DesktopImagePicker::onPrepared);
    m_cameraTimeout.setSingleShot(true);
    m_cameraTimeout.setInterval(cameraTimeoutMs);
    connect(&m_cameraTimeout, &QTimer::timeout, this, &DesktopImagePicker::onCameraTimeout);
}

DesktopImagePicker::~DesktopImagePicker() {
    m_preparing.waitForFinished();
}

QStringList DesktopImagePicker::nameFilters() {
    QStringList patterns;
    for (const QByteArray& suffix : QImageReader::supportedImageFormats()) {
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(suffix));
    }
    return {QStringLiteral("Pictures (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')')};
}

QUrl DesktopImagePicker::startFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QUrl::fromLocalFile(QDir(pictures).exists() ? pictures : QDir::homePath());
}

bool DesktopImagePicker::isBusy() const {
    return m_browsing || m_camera || m_preparing.isRunning();
}

void DesktopImagePicker::browseForImage(int width, int height, bool keepAspectRatio) {
    if (isBusy()) {
        return;
    }
    m_box = QSize(width, height);
    m_keepAspectRatio = keepAspectRatio;
    setBrowsing(true);
}

void DesktopImagePicker::fileChosen(const QUrl& file) {
    if (!m_browsing) {
        return;
    }
    setBrowsing(false);
    const QString path = file.toLocalFile();
    qCInfo(lcPicker).noquote() << "chosen:" << path;
    prepare([path, box = m_box, keep = m_keepAspectRatio] {
        return PickedPicture::fromFile(path, box, keep);
    });
}

void DesktopImagePicker::browseCancelled() {
    setBrowsing(false);
}

void DesktopImagePicker::takePicture(int width, int height, bool keepAspectRatio) {
    if (isBusy()) {
        return;
    }
    m_box = QSize(width, height);
    m_keepAspectRatio = keepAspectRatio;
    if (m_cameraChoice == QLatin1String(testPatternChoice) ||
        QMediaDevices::videoInputs().isEmpty()) {
        const QImage frame =
            media::TestPattern::render(patternSize, QDateTime::currentMSecsSinceEpoch(), 0)
                .toImage();
        prepare([frame, box = m_box, keep = m_keepAspectRatio] {
            return PickedPicture::fromImage(frame, box, keep);
        });
        return;
    }
    m_framesSeen = 0;
    if (!m_session) {
        m_session = std::make_unique<QMediaCaptureSession>();
        m_cameraFrames = std::make_unique<QVideoSink>();
        connect(m_cameraFrames.get(), &QVideoSink::videoFrameChanged, this,
                &DesktopImagePicker::onCameraFrame);
        m_session->setVideoSink(m_cameraFrames.get());
    }
    m_camera = std::make_unique<QCamera>(QMediaDevices::defaultVideoInput());
    m_session->setCamera(m_camera.get());
    m_camera->start();
    m_cameraTimeout.start();
}

void DesktopImagePicker::onCameraFrame(const QVideoFrame& frame) {
    if (!m_camera || !frame.isValid() || ++m_framesSeen < framesToSettle) {
        return;
    }
    const QImage picture = frame.toImage();
    stopCamera();
    prepare([picture, box = m_box, keep = m_keepAspectRatio] {
        return PickedPicture::fromImage(picture, box, keep);
    });
}

void DesktopImagePicker::onCameraTimeout() {
    stopCamera();
    emit imageRefused(QStringLiteral("the camera gave no picture"));
}

void DesktopImagePicker::stopCamera() {
    m_cameraTimeout.stop();
    if (m_camera) {
        m_camera->stop();
        m_session->setCamera(nullptr);
        m_camera.reset();
    }
}

void DesktopImagePicker::setBrowsing(bool browsing) {
    if (m_browsing != browsing) {
        m_browsing = browsing;
        emit browsingChanged();
    }
}

void DesktopImagePicker::prepare(std::function<PickedPicture()> work) {
    m_preparing.setFuture(QtConcurrent::run(std::move(work)));
}

void DesktopImagePicker::onPrepared() {
    const PickedPicture picture = m_preparing.result();
    if (!picture.isValid()) {
        qCInfo(lcPicker).noquote() << "refused:" << picture.refusal;
        emit imageRefused(picture.refusal);
        return;
    }
    emit imageChosen(picture.pixels, picture.jpeg);
}
