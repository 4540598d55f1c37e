#pragma once

#include "FaceDetector.h"

#include <QImage>

// What the face-detection module gives the app: a finder that reads one
// cascade and looks for faces, called from one thread at a time. The module
// is opened on the first check, so that an app that never checks a face
// never loads OpenCV.
class FaceFinder {
public:
    virtual ~FaceFinder() = default;
    virtual FaceDetection find(const QImage& pixels, const FaceCheckOptions& options) = 0;
};

// The module's one entry: a finder for the cascade file at `cascadePath`
// (UTF-8), which is read on the first search.
using MakeFaceFinder = FaceFinder* (*)(const char* cascadePath);
inline constexpr const char* makeFaceFinderSymbol = "brizzolanMakeFaceFinder";
