#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

// The device's picture picker: the gallery or a camera capture. A chosen
// picture arrives later as imageChosen, with its pixels (at most the asked
// size) and the same picture as JPEG bytes; a picture that cannot be used
// (not a picture, cut off, too big) as imageRefused. Cancelling sends
// nothing.
class ImagePicker : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // keepAspectRatio: the picture is fitted into width x height, never
    // stretched to it.
    virtual void browseForImage(int width, int height, bool keepAspectRatio) = 0;
    virtual void takePicture(int width, int height, bool keepAspectRatio) = 0;

signals:
    void imageChosen(const QImage& pixels, const QByteArray& jpeg);
    void imageRefused(const QString& reason);
};

// Test double: records what was asked; the test chooses or refuses.
class ScriptedImagePicker : public ImagePicker {
    Q_OBJECT

public:
    enum class Source { Gallery, Camera };
    struct Request {
        Source source;
        QSize size;
        bool keepAspectRatio;
    };

    using ImagePicker::ImagePicker;
    void browseForImage(int width, int height, bool keepAspectRatio) override {
        requests.append({Source::Gallery, QSize(width, height), keepAspectRatio});
    }
    void takePicture(int width, int height, bool keepAspectRatio) override {
        requests.append({Source::Camera, QSize(width, height), keepAspectRatio});
    }
    void choose(const QImage& pixels, const QByteArray& jpeg) { emit imageChosen(pixels, jpeg); }
    void refuse(const QString& reason) { emit imageRefused(reason); }

    QList<Request> requests;
};
