#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// A picture as the image picker hands it over: the pixels, fitted into the
// asked size, and the same pixels encoded as JPEG. Metadata of the source
// (place, camera) does not survive the re-encoding.
struct PickedPicture {
    // Bigger files and pictures are refused before they are decoded, so a
    // crafted header cannot make the app allocate gigabytes.
    static constexpr qint64 maxFileBytes = 64 * 1024 * 1024;
    static constexpr qint64 maxPixels = 40'000'000;
    static constexpr int jpegQuality = 90;

    QImage pixels;
    QByteArray jpeg;
    // Why there is no picture; empty when there is one.
    QString refusal;

    bool isValid() const { return refusal.isEmpty(); }

    // A file the user chose: anything that is not a whole, decodable
    // picture of at most maxPixels is refused.
    // keepAspectRatio fits the picture into box (and never enlarges it);
    // without it the picture is stretched to box.
    static PickedPicture fromFile(const QString& path, QSize box, bool keepAspectRatio);
    // A frame from a camera.
    static PickedPicture fromImage(const QImage& image, QSize box, bool keepAspectRatio);
    static PickedPicture refused(const QString& why);
};
