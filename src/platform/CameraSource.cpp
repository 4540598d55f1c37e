/*
 * Captures from a camera and the default microphone and passes both on as signals stamped with a
 * capture time. start opens the two devices; pictures then arrive through m_cameraFrames on the
 * camera's thread, sound through readyRead. The mutex guards the running flag and the time of the
 * last picture, which start, stop and the picture handler share. The camera can be replaced while
 * the microphone runs on.
 */
#include "CameraSource.h"

#include "TestPattern.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QCamera>
#include <QDateTime>
#include <QLoggingCategory>
#include <QMediaDevices>

Q_LOGGING_CATEGORY(lcCameraSource, "brizzolan.platform.camera")

CameraSource::CameraSource(QObject* parent)
    : CaptureSource(parent) {
    // Camera back ends hand pictures over on a thread of their own.
    connect(&m_cameraFrames, &QVideoSink::videoFrameChanged, this, &CameraSource::onCameraFrame,
            Qt::DirectConnection);
}

CameraSource::~CameraSource() {
    stop();
}

bool CameraSource::isAvailable() {
    return !QMediaDevices::videoInputs().isEmpty();
}

void CameraSource::start(const Settings& settings) {
    // Makes a second start a restart: the old devices are closed before the settings they were
    // opened with change.
    stop();
    m_settings = settings;
    {
        QMutexLocker lock(&m_mutex);
        m_running = true;
        // Zero lies far enough in the past for the first picture to pass the rate limit.
        m_lastPicture = 0;
    }
    startCamera();
    startMicrophone();
}

void CameraSource::stop() {
    {
        QMutexLocker lock(&m_mutex);
        // Cleared before the devices close, so a picture that still arrives meanwhile is dropped.
        // Taking the lock also waits for an emit in progress.
        m_running = false;
    }
    stopCamera();
    if (m_microphone) {
        m_microphone->stop();
        m_microphone.reset();
        // The QIODevice belongs to the QAudioSource and goes with it, so the pointer must not
        // outlive the reset.
        m_microphoneDevice = nullptr;
    }
}

void CameraSource::startCamera() {
    const auto cameras = QMediaDevices::videoInputs();
    if (cameras.isEmpty()) {
        return;
    }
    // switchCamera only counts up, so the index wraps here: with two cameras, 2 becomes 0. It also
    // keeps the index in range when a camera has been unplugged; the empty list is ruled out
    // above, as the remainder by zero would be undefined.
    m_cameraIndex %= int(cameras.size());
    m_camera = std::make_unique<QCamera>(cameras[m_cameraIndex]);
    m_session.setCamera(m_camera.get());
    m_session.setVideoSink(&m_cameraFrames);
    m_camera->start();
}

void CameraSource::stopCamera() {
    if (m_camera) {
        m_camera->stop();
        // The session does not own the camera, so it is detached before the object is destroyed.
        m_session.setCamera(nullptr);
        m_camera.reset();
    }
}

void CameraSource::startMicrophone() {
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        qCInfo(lcCameraSource) << "no microphone: publishing video only";
        return;
    }
    QAudioFormat format = media::TestPattern::audioFormat(m_settings.audioSampleRate);
    if (!device.isFormatSupported(format)) {
        // The device may thus deliver another rate or sample type than asked for, which is why
        // audioSamples carries the format along.
        format = device.preferredFormat();
    }
    m_microphoneFormat = format;
    m_microphone = std::make_unique<QAudioSource>(device, format);
    m_microphoneDevice = m_microphone->start();
    if (!m_microphoneDevice) {
        qCInfo(lcCameraSource) << "the microphone did not start: publishing video only";
        m_microphone.reset();
        return;
    }
    connect(m_microphoneDevice, &QIODevice::readyRead, this, &CameraSource::onMicrophoneData);
}

bool CameraSource::switchCamera() {
    if (QMediaDevices::videoInputs().size() < 2) {
        return false;
    }
    // Kept even while no camera is open, so the next start uses the new choice.
    ++m_cameraIndex;
    if (m_camera) {
        stopCamera();
        startCamera();
    }
    return true;
}

void CameraSource::onCameraFrame(const QVideoFrame& frame) {
    // Cameras often deliver more pictures than the stream's frame rate.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 interval = 1000 / std::max(1, m_settings.frameRate);
    // Held while emitting, so that stop() returns only once nothing is.
    QMutexLocker lock(&m_mutex);
    // The 5 ms of slack absorb jitter. At 15 frames a second the interval is 66 ms and the limit
    // 61: after a picture at 0 ms, one at 33 is dropped and one at 64 passes. Since the mutex is
    // not recursive and stays locked during the emit, a directly connected listener must not call
    // start or stop.
    if (!m_running || now - m_lastPicture < interval - 5) {
        return;
    }
    m_lastPicture = now;
    emit videoFrame(frame, now);
}

void CameraSource::onMicrophoneData() {
    const QByteArray pcm = m_microphoneDevice->readAll();
    if (pcm.isEmpty()) {
        return;
    }
    // durationForBytes counts microseconds, hence the division. Subtracting the length dates the
    // block by its first sample: 40 ms of sound read at time 1000 is stamped 960.
    const qint64 duration = m_microphoneFormat.durationForBytes(pcm.size()) / 1000;
    emit audioSamples(pcm, m_microphoneFormat, QDateTime::currentMSecsSinceEpoch() - duration);
}
