/*
 * Runs one broadcast across several threads: the source delivers pictures and sound on its own,
 * the stream belongs to m_connectionThread, and status is emitted on this object's thread. start()
 * ends any earlier run, starts the source and queues the stream's start; finish() undoes both and
 * also serves stop(), the destructor and a close by the stream. Work queued across threads carries
 * m_generation and is dropped if the count has moved on.
 */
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
    m_connectionThread.setObjectName(QStringLiteral("stream connection"));
    m_onConnectionThread.moveToThread(&m_connectionThread);
    m_connectionThread.start();
    // Made there, so that its connection and sockets belong to that thread.
    QMetaObject::invokeMethod(
        &m_onConnectionThread, [this] { m_stream = std::make_unique<media::StreamPublisher>(); },
        Qt::BlockingQueuedConnection);
    // Direct, so pictures and sound reach the stream on the source's thread and do not queue
    // behind the window's work.
    connect(m_source.get(), &CaptureSource::videoFrame, this, &DesktopCameraPublisher::onPicture,
            Qt::DirectConnection);
    connect(m_source.get(), &CaptureSource::audioSamples, m_stream.get(),
            &media::StreamPublisher::publishAudio, Qt::DirectConnection);
    connect(
        m_stream.get(), &media::StreamPublisher::publishing, this,
        [this] { tellLater([this] { emit status(publishingStatus); }); }, Qt::DirectConnection);
    connect(
        m_stream.get(), &media::StreamPublisher::closed, this,
        [this] {
            // finish() waits for the connection's thread, so it must not run on it: called
            // straight from this signal it would wait for itself.
            tellLater([this] {
                finish();
                emit status(closedStatus);
            });
        },
        Qt::DirectConnection);
}

DesktopCameraPublisher::~DesktopCameraPublisher() {
    // The order matters: signals to this object are cut, source and stream are stopped, and the
    // stream is destroyed on its own thread while that thread's loop still runs; only then may the
    // loop quit.
    m_stream->disconnect(this);
    finish();
    QMetaObject::invokeMethod(
        &m_onConnectionThread, [this] { m_stream.reset(); }, Qt::BlockingQueuedConnection);
    m_connectionThread.quit();
    m_connectionThread.wait();
}

// The generation is read when the stream tells, on its thread: a start or
// stop here counts up before it reaches the stream, so what the stream said
// before it is dropped.
void DesktopCameraPublisher::tellLater(std::function<void()> then) {
    QMetaObject::invokeMethod(
        this,
        [this, then = std::move(then), generation = m_generation.load()] {
            if (generation == m_generation) {
                then();
            }
        },
        Qt::QueuedConnection);
}

void DesktopCameraPublisher::setAdaptiveStreaming(bool on) {
    // The bit rate stays what the parameters say; there is nothing to adapt.
    if (on) {
        qCInfo(lcPublisher) << "adaptive streaming is not offered; the bit rate stays fixed";
    }
}

void DesktopCameraPublisher::setParameters(const PublisherParameters& parameters) {
    // Read only in start(), so a change reaches the next start and not a running stream.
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
    // finish() has already counted, say from 4 to 5; counting on to 6 also drops what the stream
    // told at 5 while it was being stopped.
    ++m_generation;
    m_previewRect = previewRect;
    emit status(QStringLiteral("connecting"));
    m_source->start({QSize(m_parameters.videoWidth, m_parameters.videoHeight),
                     m_parameters.frameRate, m_parameters.audioSampleRate});
    std::optional<media::AudioSettings> audio;
    if (m_source->hasAudio()) {
        audio = media::AudioSettings{m_parameters.audioSampleRate, m_parameters.audioBitRate};
    }
    const media::VideoSettings video{m_parameters.videoWidth, m_parameters.videoHeight,
                                     m_parameters.videoBitRate, m_parameters.frameRate};
    // Queued, so the caller does not wait for the connection; the values are copied because they
    // must outlive this call. A stop() right after is queued behind it.
    QMetaObject::invokeMethod(
        m_stream.get(),
        [stream = m_stream.get(), serverUrl, streamName, video, audio] {
            stream->start(serverUrl, streamName, video, audio);
        },
        Qt::QueuedConnection);
}

void DesktopCameraPublisher::stop() {
    // Read before finish() clears it, so a second stop() emits nothing.
    const bool wasActive = m_active;
    finish();
    if (wasActive) {
        emit status(QStringLiteral("stopped"));
    }
}

void DesktopCameraPublisher::finish() {
    m_active = false;
    ++m_generation;
    // The source goes first, so that it does not feed a stream that has already stopped.
    m_source->stop();
    // Nothing is sent once it returns.
    QMetaObject::invokeMethod(
        m_stream.get(), [stream = m_stream.get()] { stream->stop(); },
        Qt::BlockingQueuedConnection);
}

void DesktopCameraPublisher::onPicture(const QVideoFrame& picture, qint64 captureTime) {
    m_stream->publishVideo(picture, captureTime);
    // The preview's sink belongs to the window's thread.
    QMetaObject::invokeMethod(
        this,
        [this, picture, generation = m_generation.load()] {
            // A picture queued before a stop or restart is stale by now, and the sink's QPointer
            // is null once the sink is destroyed.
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
