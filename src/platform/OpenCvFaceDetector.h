#pragma once

#include "FaceDetector.h"
#include "FaceFinder.h"

#include <QString>
#include <QThreadPool>

#include <memory>

// Face detection with OpenCV's frontal-face cascade, read from the
// system's OpenCV data folder (the opencv-data package). Without the
// cascade the detector is not operational. Detections run one after the
// other on a worker thread of their own; the first opens the module that
// holds the OpenCV code (FaceFinder), and when that module cannot be opened
// every detection answers with an error saying why.
class OpenCvFaceDetector : public FaceDetector {
    Q_OBJECT

public:
    static constexpr const char* cascadeName = "haarcascade_frontalface_default.xml";

    // The cascade in cascadeFolder, or in the first system folder that has
    // it when none is given.
    explicit OpenCvFaceDetector(const QString& cascadeFolder = {}, QObject* parent = nullptr);
    OpenCvFaceDetector(const QString& cascadeFolder, const QString& modulePath,
                       QObject* parent = nullptr);
    ~OpenCvFaceDetector() override;

    bool isOperational() const override { return !m_cascadePath.isEmpty(); }
    void detect(const QImage& pixels, const FaceCheckOptions& options, QObject* receiver,
                Done done) override;

    QString cascadePath() const { return m_cascadePath; }
    // The folders searched, in order.
    static QStringList systemFolders();
    // The face-detection module: beside the program when installed there,
    // else where the build put it.
    static QString defaultModulePath();

private:
    struct Finder;

    QString m_cascadePath;
    // Touched only on the pool's one thread.
    std::shared_ptr<Finder> m_finder;
    QThreadPool m_pool;
};
