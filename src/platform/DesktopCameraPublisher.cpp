#include "DesktopCameraPublisher.h"

#include "CameraSource.h"
#include "TestPatternSource.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPublisher, "brizzolan.platform.publisher")

DesktopCameraPublisher::DesktopCameraPublisher(const QString& cameraChoice, QObject* parent)
    : CameraPublisher(parent)
    , m_useTestPattern(cameraChoice == testPatternChoice || !CameraSource::isAvailable()) {
    if (m_useTestPattern) {
        qCInfo(lcPublisher) << "publishing the test pattern";
        m_source = std::make_unique<TestPatternSource>();
    } else {
        m_source = std::make_unique<CameraSource>();
    }
    connect(m_source.get(), &CaptureSource::videoFrame, this, &DesktopCameraPublisher::onPicture,
            Qt::DirectConnection);
    connect(m_source.get(), &CaptureSource::audioSamples, &m_stream,
            &media::StreamPublisher::publishAudio, Qt::DirectConnection);
    connect(&m_stream, &media::StreamPublisher::publishing, this,
            [this] { emit status(publishingStatus); });
    connect(&m_stream, &media::StreamPublisher::closed, this, [this] {
        finish();
        emit status(closedStatus);
    });
}

DesktopCameraPublisher::~DesktopCameraPublisher() {
    m_stream.disconnect(this);
    finish();
}

void DesktopCameraPublisher::setAdaptiveStreaming(bool on) {
    // The bit rate stays what the parameters say; there is nothing to adapt.
    if (on) {
        qCInfo(lcPublisher) << "adaptive streaming is not offered; the bit rate stays fixed";
    }
}

void DesktopCameraPublisher::setParameters(const PublisherParameters& parameters) {
    m_parameters = parameters;
}

void DesktopCameraPublisher::setPreviewPosition(const QRect& previewRect) {
    m_previewRect = previewRect;
}

void DesktopCameraPublisher::setPreviewSink(QObject* sink) {
    m_previewSink = qobject_cast<QVideoSink*>(sink);
}

void DesktopCameraPublisher::start(const QString& serverUrl, const QString& streamName,
                                   const QRect& previewRect) {
    finish();
    m_active = true;
    ++m_generation;
    m_previewRect = previewRect;
    emit status(QStringLiteral("connecting"));
    m_source->start({QSize(m_parameters.videoWidth, m_parameters.videoHeight),
                     m_parameters.frameRate, m_parameters.audioSampleRate});
    std::optional<media::AudioSettings> audio;
    if (m_source->hasAudio()) {
        audio = media::AudioSettings{m_parameters.audioSampleRate, m_parameters.audioBitRate};
    }
    m_stream.start(serverUrl, streamName,
                   {m_parameters.videoWidth, m_parameters.videoHeight, m_parameters.videoBitRate,
                    m_parameters.frameRate},
                   audio);
}

void DesktopCameraPublisher::stop() {
    const bool wasActive = m_active;
    finish();
    if (wasActive) {
        emit status(QStringLiteral("stopped"));
    }
}

void DesktopCameraPublisher::finish() {
    m_active = false;
    ++m_generation;
    m_source->stop();
    m_stream.stop();
}

void DesktopCameraPublisher::onPicture(const QVideoFrame& picture, qint64 captureTime) {
    m_stream.publishVideo(picture, captureTime);
    // The preview's sink belongs to the window's thread.
    QMetaObject::invokeMethod(
        this,
        [this, picture, generation = m_generation.load()] {
            if (generation == m_generation && m_previewSink) {
                m_previewSink->setVideoFrame(picture);
            }
        },
        Qt::QueuedConnection);
}

void DesktopCameraPublisher::switchCamera() {
    if (!m_source->switchCamera()) {
        qCInfo(lcPublisher) << "there is no other camera to switch to";
    }
}
