/*
 * Forwards camera broadcast calls to a stream that the multimedia module makes on the first
 * start(). Settings made earlier wait in members and are applied before the stream starts; the
 * same stream then serves later starts. Its status texts are passed on as this object's status
 * signal.
 */
#include "ModuleCameraPublisher.h"

#include "MultimediaModule.h"

ModuleCameraPublisher::ModuleCameraPublisher(const QString& cameraChoice, QObject* parent)
    : CameraPublisher(parent)
    , m_cameraChoice(cameraChoice) {}

// Defined here because unique_ptr needs the complete media::CameraStream to delete it, and the
// header only forward-declares that type.
ModuleCameraPublisher::~ModuleCameraPublisher() = default;

void ModuleCameraPublisher::setAdaptiveStreaming(bool on) {
    m_adaptiveStreaming = on;
    if (m_stream) {
        m_stream->setAdaptiveStreaming(on);
    }
}

void ModuleCameraPublisher::setParameters(const PublisherParameters& parameters) {
    m_parameters = parameters;
    if (m_stream) {
        m_stream->setParameters(parameters);
    }
}

void ModuleCameraPublisher::start(const QString& serverUrl, const QString& streamName,
                                  const QRect& previewRect) {
    if (!m_stream) {
        media::Multimedia* multimedia = MultimediaModule::services();
        if (!multimedia) {
            // Told on a later turn, as a failed connection would be.
            QMetaObject::invokeMethod(
                this, [this] { emit status(closedStatus); }, Qt::QueuedConnection);
            // m_stream stays empty, so a later start() comes this way again and reports again.
            return;
        }
        m_stream = multimedia->cameraStream(m_cameraChoice,
                                            [this](const QString& text) { emit status(text); });
        m_stream->setAdaptiveStreaming(m_adaptiveStreaming);
        if (m_parameters) {
            m_stream->setParameters(*m_parameters);
        }
        // The sink is held in a QPointer, so one destroyed before the first start arrives here as
        // null.
        m_stream->setPreviewSink(m_previewSink);
    }
    m_stream->start(serverUrl, streamName, previewRect);
}

void ModuleCameraPublisher::setPreviewPosition(const QRect& previewRect) {
    // Nothing is kept for later, since start() brings its own preview rectangle.
    if (m_stream) {
        m_stream->setPreviewPosition(previewRect);
    }
}

void ModuleCameraPublisher::stop() {
    if (m_stream) {
        m_stream->stop();
    }
}

void ModuleCameraPublisher::switchCamera() {
    if (m_stream) {
        m_stream->switchCamera();
    }
}

void ModuleCameraPublisher::setPreviewSink(QObject* sink) {
    m_previewSink = sink;
    if (m_stream) {
        m_stream->setPreviewSink(sink);
    }
}
