#include "OpenCvFaceDetector.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>

Q_LOGGING_CATEGORY(lcFaces, "brizzolan.platform.faces")

namespace {
// The cascade finds faces down to about 24 pixels; working on a smaller
// copy keeps a check well under a second and loses no face that fills a
// fair part of a profile picture.
constexpr int workingSide = 640;

struct Tuning {
    double scaleFactor;
    int minNeighbours;
};

Tuning tuningFor(FaceCheckOptions::Accuracy accuracy) {
    return accuracy == FaceCheckOptions::Accuracy::Low ? Tuning{1.2, 4} : Tuning{1.05, 6};
}
} // namespace

struct OpenCvFaceDetector::Cascade {
    QString path;
    bool tried = false;
    cv::CascadeClassifier classifier;
};

QStringList OpenCvFaceDetector::systemFolders() {
    QStringList folders = {QStringLiteral(BRIZZOLAN_OPENCV_DATA_DIR),
                           QStringLiteral("/usr/share/opencv4/haarcascades"),
                           QStringLiteral("/usr/local/share/opencv4/haarcascades"),
                           QStringLiteral("/usr/share/opencv/haarcascades")};
    folders.removeDuplicates();
    return folders;
}

OpenCvFaceDetector::OpenCvFaceDetector(const QString& cascadeFolder, QObject* parent)
    : FaceDetector(parent) {
    m_pool.setMaxThreadCount(1);
    const QStringList folders =
        cascadeFolder.isEmpty() ? systemFolders() : QStringList{cascadeFolder};
    for (const QString& folder : folders) {
        const QFileInfo file(folder + QLatin1Char('/') + QLatin1String(cascadeName));
        if (file.isFile() && file.isReadable()) {
            m_cascadePath = file.absoluteFilePath();
            break;
        }
    }
    if (m_cascadePath.isEmpty()) {
        qCWarning(lcFaces).noquote() << "no face cascade in" << folders.join(QStringLiteral(", "))
                                     << "- the face detector is not operational";
    }
    m_cascade = std::make_shared<Cascade>();
    m_cascade->path = m_cascadePath;
}

OpenCvFaceDetector::~OpenCvFaceDetector() {
    m_pool.waitForDone();
}

void OpenCvFaceDetector::detect(const QImage& pixels, const FaceCheckOptions& options,
                                QObject* receiver, Done done) {
    auto* watcher = new QFutureWatcher<FaceDetection>(receiver);
    connect(watcher, &QFutureWatcher<FaceDetection>::finished, watcher,
            [watcher, done = std::move(done)] {
                watcher->deleteLater();
                done(watcher->result());
            });
    watcher->setFuture(QtConcurrent::run(&m_pool, [cascade = m_cascade, pixels, options] {
        return findFaces(*cascade, pixels, options);
    }));
}

FaceDetection OpenCvFaceDetector::findFaces(Cascade& cascade, const QImage& pixels,
                                            const FaceCheckOptions& options) {
    if (pixels.isNull()) {
        return {{}, QStringLiteral("no picture")};
    }
    // Read on first use, so that an app that never checks a face never
    // pays for parsing the cascade.
    if (!cascade.tried) {
        cascade.tried = true;
        if (!cascade.path.isEmpty()) {
            cascade.classifier.load(cascade.path.toStdString());
        }
    }
    if (cascade.classifier.empty()) {
        return {{}, QStringLiteral("the face cascade does not load: ") + cascade.path};
    }
    QImage grey = pixels.convertToFormat(QImage::Format_Grayscale8);
    const double scale = std::min(1.0, double(workingSide) / std::max(grey.width(), grey.height()));
    if (scale < 1.0) {
        grey = grey.scaled(grey.size() * scale, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    try {
        const cv::Mat wrapped(grey.height(), grey.width(), CV_8UC1, grey.bits(),
                              size_t(grey.bytesPerLine()));
        cv::Mat equalised;
        cv::equalizeHist(wrapped, equalised);
        const Tuning tuning = tuningFor(options.accuracy);
        const int smallest = std::max(24, std::min(grey.width(), grey.height()) / 10);
        std::vector<cv::Rect> found;
        cascade.classifier.detectMultiScale(equalised, found, tuning.scaleFactor,
                                            tuning.minNeighbours, 0, cv::Size(smallest, smallest));
        if (options.mostProminentFaceOnly && found.size() > 1) {
            const auto biggest = std::max_element(
                found.begin(), found.end(),
                [](const cv::Rect& a, const cv::Rect& b) { return a.area() < b.area(); });
            found = {*biggest};
        }
        FaceDetection detection;
        for (const cv::Rect& face : found) {
            detection.faces.append(QRect(qRound(face.x / scale), qRound(face.y / scale),
                                         qRound(face.width / scale), qRound(face.height / scale)));
        }
        return detection;
    } catch (const cv::Exception& error) {
        return {{}, QString::fromStdString(error.what())};
    }
}
