#include "DesktopCameraPublisher.h"

#include "StreamMetadata.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QCamera>
#include <QDateTime>
#include <QLoggingCategory>
#include <QMediaDevices>

#include <cstring>

Q_LOGGING_CATEGORY(lcPublisher, "brizzolan.platform.publisher")

namespace {
// A picture as a frame the preview sink takes; RGB32 is B, G, R, X in memory.
QVideoFrame previewFrame(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    QVideoFrame frame(QVideoFrameFormat(rgb.size(), QVideoFrameFormat::Format_BGRX8888));
    if (!frame.map(QVideoFrame::WriteOnly)) {
        return {};
    }
    const int bytes = std::min<int>(rgb.bytesPerLine(), frame.bytesPerLine(0));
    for (int row = 0; row < rgb.height(); ++row) {
        std::memcpy(frame.bits(0) + qsizetype(row) * frame.bytesPerLine(0), rgb.constScanLine(row),
                    bytes);
    }
    frame.unmap();
    return frame;
}
} // namespace

DesktopCameraPublisher::DesktopCameraPublisher(const QString& cameraChoice, QObject* parent)
    : CameraPublisher(parent)
    , m_useTestPattern(cameraChoice == testPatternChoice ||
                       QMediaDevices::videoInputs().isEmpty()) {
    if (m_useTestPattern) {
        qCInfo(lcPublisher) << "publishing the test pattern";
    }
    connect(&m_connection, &rtmp::NetConnection::status, this,
            [this](const QString& code, const rtmp::AmfValue&) { onConnectionStatus(code); });
    connect(&m_pattern, &media::TestPattern::videoFrame, this, &DesktopCameraPublisher::onPicture);
    connect(&m_pattern, &media::TestPattern::audioSamples, this, &DesktopCameraPublisher::onSound);
    connect(&m_cameraFrames, &QVideoSink::videoFrameChanged, this,
            &DesktopCameraPublisher::onCameraFrame);
}

DesktopCameraPublisher::~DesktopCameraPublisher() {
    m_connection.disconnect(this);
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

void DesktopCameraPublisher::setPreviewSink(QVideoSink* sink) {
    m_previewSink = sink;
}

void DesktopCameraPublisher::start(const QString& serverUrl, const QString& streamName,
                                   const QRect& previewRect) {
    finish();
    m_active = true;
    m_streamName = streamName;
    m_previewRect = previewRect;
    emit status(QStringLiteral("connecting"));
    startSources();
    if (!m_connection.connect(serverUrl)) {
        qCWarning(lcPublisher) << "not an RTMP address:" << serverUrl;
    }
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
    m_publishing = false;
    stopSources();
    if (m_stream) {
        m_stream->disconnect(this);
        m_stream->close();
        m_stream.reset();
    }
    m_connection.close();
}

void DesktopCameraPublisher::closeBySelf(const QString& reason) {
    if (!m_active) {
        return;
    }
    qCWarning(lcPublisher).noquote() << "publishing ended:" << reason;
    finish();
    emit status(closedStatus);
}

void DesktopCameraPublisher::onConnectionStatus(const QString& code) {
    if (!m_active) {
        return;
    }
    if (code == QLatin1String("NetConnection.Connect.Success")) {
        m_stream = std::make_unique<rtmp::NetStream>(&m_connection);
        connect(m_stream.get(), &rtmp::NetStream::status, this,
                &DesktopCameraPublisher::onStreamStatus);
        m_stream->publish(m_streamName, QStringLiteral("live"));
    } else {
        closeBySelf(code);
    }
}

void DesktopCameraPublisher::onStreamStatus(const QString& code, const rtmp::AmfValue& info) {
    if (code == QLatin1String("NetStream.Publish.Start")) {
        const media::VideoSettings video{m_parameters.videoWidth, m_parameters.videoHeight,
                                         m_parameters.videoBitRate, m_parameters.frameRate};
        std::optional<media::AudioSettings> audio;
        if (m_useTestPattern || m_microphone) {
            audio = media::AudioSettings{m_parameters.audioSampleRate, m_parameters.audioBitRate};
        }
        if (!m_encoder.open(video, audio)) {
            closeBySelf(QStringLiteral("the encoder did not open"));
            return;
        }
        m_stream->sendData(0, media::streamMetadata(video, audio));
        m_publishing = true;
        emit status(QStringLiteral("publishing"));
    } else if (info["level"].toString() == QLatin1String("error")) {
        closeBySelf(code);
    }
}

void DesktopCameraPublisher::startSources() {
    m_lastEncoded = 0;
    const QSize size(m_parameters.videoWidth, m_parameters.videoHeight);
    if (m_useTestPattern) {
        m_pattern.start(size, m_parameters.frameRate, m_parameters.audioSampleRate);
        return;
    }
    startCamera();
    startMicrophone();
}

void DesktopCameraPublisher::stopSources() {
    m_pattern.stop();
    if (m_camera) {
        m_camera->stop();
        m_session.setCamera(nullptr);
        m_camera.reset();
    }
    if (m_microphone) {
        m_microphone->stop();
        m_microphone.reset();
        m_microphoneDevice = nullptr;
    }
}

void DesktopCameraPublisher::startCamera() {
    const auto cameras = QMediaDevices::videoInputs();
    if (cameras.isEmpty()) {
        return;
    }
    m_cameraIndex %= int(cameras.size());
    m_camera = std::make_unique<QCamera>(cameras[m_cameraIndex]);
    m_session.setCamera(m_camera.get());
    m_session.setVideoSink(&m_cameraFrames);
    m_camera->start();
}

void DesktopCameraPublisher::startMicrophone() {
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        qCInfo(lcPublisher) << "no microphone: publishing video only";
        return;
    }
    QAudioFormat format = media::TestPattern::audioFormat(m_parameters.audioSampleRate);
    if (!device.isFormatSupported(format)) {
        format = device.preferredFormat();
    }
    m_microphoneFormat = format;
    m_microphone = std::make_unique<QAudioSource>(device, format);
    m_microphoneDevice = m_microphone->start();
    if (!m_microphoneDevice) {
        qCInfo(lcPublisher) << "the microphone did not start: publishing video only";
        m_microphone.reset();
        return;
    }
    connect(m_microphoneDevice, &QIODevice::readyRead, this,
            &DesktopCameraPublisher::onMicrophoneData);
}

void DesktopCameraPublisher::switchCamera() {
    if (m_useTestPattern || QMediaDevices::videoInputs().size() < 2) {
        qCInfo(lcPublisher) << "there is no other camera to switch to";
        return;
    }
    ++m_cameraIndex;
    if (m_camera) {
        m_camera->stop();
        m_session.setCamera(nullptr);
        m_camera.reset();
        startCamera();
    }
}

void DesktopCameraPublisher::onPicture(const QImage& picture, qint64 captureTime) {
    if (m_previewSink) {
        m_previewSink->setVideoFrame(previewFrame(picture));
    }
    if (!m_publishing) {
        return;
    }
    for (const auto& message : m_encoder.encodeVideo(picture, captureTime)) {
        m_stream->sendVideo(message.timestamp, message.body);
    }
}

void DesktopCameraPublisher::onCameraFrame(const QVideoFrame& frame) {
    if (m_previewSink) {
        m_previewSink->setVideoFrame(frame);
    }
    // Cameras often deliver more pictures than the stream's frame rate.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 interval = 1000 / std::max(1, m_parameters.frameRate);
    if (!m_publishing || now - m_lastEncoded < interval - 5) {
        return;
    }
    m_lastEncoded = now;
    for (const auto& message : m_encoder.encodeVideo(frame.toImage(), now)) {
        m_stream->sendVideo(message.timestamp, message.body);
    }
}

void DesktopCameraPublisher::onSound(const QByteArray& pcm, const QAudioFormat& format,
                                     qint64 captureTime) {
    if (!m_publishing) {
        return;
    }
    for (const auto& message : m_encoder.encodeAudio(pcm, format, captureTime)) {
        m_stream->sendAudio(message.timestamp, message.body);
    }
}

void DesktopCameraPublisher::onMicrophoneData() {
    const QByteArray pcm = m_microphoneDevice->readAll();
    if (pcm.isEmpty()) {
        return;
    }
    const qint64 duration = m_microphoneFormat.durationForBytes(pcm.size()) / 1000;
    onSound(pcm, m_microphoneFormat, QDateTime::currentMSecsSinceEpoch() - duration);
}
