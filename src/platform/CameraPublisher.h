#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

// What the publisher is told before each start.
struct PublisherParameters {
    int videoWidth = 640;
    int videoHeight = 480;
    int videoBitRate = 34000;
    int frameRate = 15;
    int audioSampleRate = 22050;
    int audioBitRate = 22000;

    friend bool operator==(const PublisherParameters&, const PublisherParameters&) = default;
};

// Publishes the device's camera and microphone as one live stream and
// draws a preview of it. One per home screen.
class CameraPublisher : public QObject {
    Q_OBJECT

public:
    using PublisherParameters = ::PublisherParameters;
    // The status text that says the publisher has closed by itself (the
    // connection failed or dropped, the server refused the name).
    static inline const QString closedStatus = QStringLiteral("closed");
    // The status text that says the stream is going out.
    static inline const QString publishingStatus = QStringLiteral("publishing");

    using QObject::QObject;

    virtual void setAdaptiveStreaming(bool on) = 0;
    virtual void setParameters(const PublisherParameters& parameters) = 0;
    // Connects to `serverUrl` and publishes `streamName` as the stream name
    // argument, as it is: the name never becomes part of the address.
    virtual void start(const QString& serverUrl, const QString& streamName,
                       const QRect& previewRect) = 0;
    // In device pixels.
    virtual void setPreviewPosition(const QRect& previewRect) = 0;
    virtual void stop() = 0;
    virtual void switchCamera() = 0;
    // Where the preview is drawn (a QVideoSink); nullptr stops drawing it.
    virtual void setPreviewSink(QObject* sink) = 0;

signals:
    void status(const QString& text);
};

// Test double: records every call; status() is emitted on command.
class RecordingCameraPublisher : public CameraPublisher {
    Q_OBJECT

public:
    struct Start {
        QString serverUrl;
        QString streamName;
        QRect previewRect;
    };

    using CameraPublisher::CameraPublisher;

    void setAdaptiveStreaming(bool on) override {
        calls.append(QStringLiteral("setAdaptiveStreaming"));
        adaptiveStreaming.append(on);
    }
    void setParameters(const PublisherParameters& p) override {
        calls.append(QStringLiteral("setParameters"));
        parameters.append(p);
    }
    void start(const QString& serverUrl, const QString& streamName,
               const QRect& previewRect) override {
        calls.append(QStringLiteral("start"));
        starts.append({serverUrl, streamName, previewRect});
    }
    void setPreviewPosition(const QRect& previewRect) override {
        calls.append(QStringLiteral("setPreviewPosition"));
        previewPositions.append(previewRect);
    }
    void stop() override { calls.append(QStringLiteral("stop")); }
    void switchCamera() override { calls.append(QStringLiteral("switchCamera")); }
    void setPreviewSink(QObject* sink) override {
        calls.append(QStringLiteral("setPreviewSink"));
        previewSink = sink;
    }

    void emitStatus(const QString& text) { emit status(text); }
    int count(const QString& call) const { return int(calls.count(call)); }

    QStringList calls; // in order
    QList<bool> adaptiveStreaming;
    QList<PublisherParameters> parameters;
    QList<Start> starts;
    QList<QRect> previewPositions;
    QPointer<QObject> previewSink;
};
