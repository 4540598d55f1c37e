#pragma once

#include "CameraPublisher.h"

#include <memory>
#include <optional>

namespace media {
class CameraStream;
}

// The camera broadcast of the multimedia module (MultimediaModule). What is
// set before the first start is kept, so that the module is opened by the
// first broadcast, not by the screen that may start one. Without the module
// a start closes at once (closedStatus).
class ModuleCameraPublisher : public CameraPublisher {
    Q_OBJECT

public:
    explicit ModuleCameraPublisher(const QString& cameraChoice, QObject* parent = nullptr);
    ~ModuleCameraPublisher() override;

    void setAdaptiveStreaming(bool on) override;
    void setParameters(const PublisherParameters& parameters) override;
    void start(const QString& serverUrl, const QString& streamName,
               const QRect& previewRect) override;
    void setPreviewPosition(const QRect& previewRect) override;
    void stop() override;
    void switchCamera() override;
    void setPreviewSink(QObject* sink) override;

private:
    QString m_cameraChoice;
    bool m_adaptiveStreaming = false;
    std::optional<PublisherParameters> m_parameters;
    QPointer<QObject> m_previewSink;
    std::unique_ptr<media::CameraStream> m_stream;
};
