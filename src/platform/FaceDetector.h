#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

// What a face check asks of the detector.
struct FaceCheckOptions {
    enum class Accuracy { Low, High };
    Accuracy accuracy = Accuracy::High;
    bool openEyeDetection = false;
    bool smileDetection = false;
    // Only the biggest face is reported.
    bool mostProminentFaceOnly = false;
};

// The one answer to a detection: the faces found (possibly none), or why
// the detector could not look.
struct FaceDetection {
    QList<QRect> faces;
    QString error;

    bool failed() const { return !error.isEmpty(); }
};

// The device's face detector.
class FaceDetector : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(const FaceDetection&)>;

    using QObject::QObject;

    // Whether this device can detect faces at all; answered at once.
    virtual bool isOperational() const = 0;
    // Looks for faces without blocking; `done` runs once, later, on the
    // thread of `receiver`, and not at all when receiver has gone first.
    virtual void detect(const QImage& pixels, const FaceCheckOptions& options, QObject* receiver,
                        Done done) = 0;
};

// Test double: operational as the test says; detections wait until the
// test answers the oldest one.
class ScriptedFaceDetector : public FaceDetector {
    Q_OBJECT

public:
    struct Request {
        QImage pixels;
        FaceCheckOptions options;
        QPointer<QObject> receiver;
        Done done;
    };

    using FaceDetector::FaceDetector;
    bool isOperational() const override { return operational; }
    void detect(const QImage& pixels, const FaceCheckOptions& options, QObject* receiver,
                Done done) override {
        requests.append({pixels, options, receiver, std::move(done)});
    }
    void answer(const FaceDetection& detection) {
        const Request request = requests.takeFirst();
        if (request.receiver) {
            request.done(detection);
        }
    }

    bool operational = true;
    QList<Request> requests;
};
