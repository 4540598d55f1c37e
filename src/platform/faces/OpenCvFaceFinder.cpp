// The face-detection module: OpenCV's frontal-face cascade behind
// FaceFinder. Only this file includes OpenCV.

#include "FaceFinder.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <string>

namespace {
// The cascade finds faces down to about 24 pixels; working on a smaller
// copy keeps a check well under a second and loses no face that fills a
// fair part of a profile picture.
constexpr int workingSide = 640;

struct Tuning {
    double scaleFactor;
    int minNeighbours;
};

// Low accuracy grows the search window by 20% a step and wants 4 neighbouring hits; otherwise it
// grows by 5% and wants 6. A tenfold range of face sizes takes about 13 steps at 1.2 but about 47
// at 1.05, so the finer search costs more time.
Tuning tuningFor(FaceCheckOptions::Accuracy accuracy) {
    return accuracy == FaceCheckOptions::Accuracy::Low ? Tuning{1.2, 4} : Tuning{1.05, 6};
}

class OpenCvFaceFinder : public FaceFinder {
public:
    explicit OpenCvFaceFinder(std::string cascadePath)
        : m_cascadePath(std::move(cascadePath)) {}

    FaceDetection find(const QImage& pixels, const FaceCheckOptions& options) override {
        if (pixels.isNull()) {
            return {{}, QStringLiteral("no picture")};
        }
        // Read on first use: parsing the cascade takes a while.
        if (!m_tried) {
            // Marked before loading, so a cascade that fails is not parsed again at every check;
            // the empty classifier then gives the error below.
            m_tried = true;
            if (!m_cascadePath.empty()) {
                m_classifier.load(m_cascadePath);
            }
        }
        if (m_classifier.empty()) {
            return {{},
                    QStringLiteral("the face cascade does not load: ") +
                        QString::fromStdString(m_cascadePath)};
        }
        QImage grey = pixels.convertToFormat(QImage::Format_Grayscale8);
        // Never above 1, so small pictures are not enlarged. For 1600 x 1200 the scale is 640 /
        // 1600 = 0.4 and the copy is 640 x 480.
        const double scale =
            std::min(1.0, double(workingSide) / std::max(grey.width(), grey.height()));
        if (scale < 1.0) {
            grey = grey.scaled(grey.size() * scale, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        try {
            // The matrix borrows the image's memory, so `grey` must outlive it. The line length is
            // passed along because QImage may pad its rows.
            const cv::Mat wrapped(grey.height(), grey.width(), CV_8UC1, grey.bits(),
                                  size_t(grey.bytesPerLine()));
            cv::Mat equalised;
            cv::equalizeHist(wrapped, equalised);
            const Tuning tuning = tuningFor(options.accuracy);
            // Faces under a tenth of the shorter side are ignored, but the limit never drops below
            // 24: 640 x 480 gives 48, while 200 x 150 would give 15 and gets 24.
            const int smallest = std::max(24, std::min(grey.width(), grey.height()) / 10);
            std::vector<cv::Rect> found;
            m_classifier.detectMultiScale(equalised, found, tuning.scaleFactor,
                                          tuning.minNeighbours, 0, cv::Size(smallest, smallest));
            if (options.mostProminentFaceOnly && found.size() > 1) {
                const auto biggest = std::max_element(
                    found.begin(), found.end(),
                    [](const cv::Rect& a, const cv::Rect& b) { return a.area() < b.area(); });
                // The braces copy the rectangle before the vector it points into is overwritten.
                found = {*biggest};
            }
            FaceDetection detection;
            for (const cv::Rect& face : found) {
                // Back to the coordinates of the picture passed in: at scale 0.4, x = 120 becomes
                // 300.
                detection.faces.append(QRect(qRound(face.x / scale), qRound(face.y / scale),
                                             qRound(face.width / scale),
                                             qRound(face.height / scale)));
            }
            return detection;
        } catch (const cv::Exception& error) {
            // An OpenCV failure becomes an error text like the others, so a caller can tell it
            // from a picture with no faces.
            return {{}, QString::fromStdString(error.what())};
        }
    }

private:
    std::string m_cascadePath;
    bool m_tried = false;
    cv::CascadeClassifier m_classifier;
};
} // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by name. The caller owns the
// result. A null path becomes an empty one, which find() reports as a cascade that does not load.
extern "C" Q_DECL_EXPORT FaceFinder* brizzolanMakeFaceFinder(const char* cascadePath) {
    return new OpenCvFaceFinder(cascadePath ? cascadePath : "");
}
