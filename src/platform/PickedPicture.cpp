/*
 * Turns a chosen file or a camera frame into pixels of the wanted size and their JPEG encoding. A
 * file first passes checks on its kind and size, its stated dimensions and, for JPEG, its
 * completeness; only then is it decoded and sent down the same path as a frame. Any failure
 * returns at once with a reason and no pixels.
 */
#include "PickedPicture.h"

#include "JpegStructure.h"
#include "SmallFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

PickedPicture PickedPicture::refused(const QString& why) {
    PickedPicture picture;
    picture.refusal = why;
    return picture;
}

PickedPicture PickedPicture::fromFile(const QString& path, QSize box, bool keepAspectRatio) {
    // A dialog answer may name a pipe or a device: read only a regular
    // file, without waiting for a writer, and never more than the bound.
    const SmallFile::Contents file = SmallFile::read(path, maxFileBytes);
    switch (file.status) {
    case SmallFile::Contents::Status::Ok:
        break;
    case SmallFile::Contents::Status::Missing:
        return refused(QStringLiteral("the file is gone"));
    case SmallFile::Contents::Status::NotRegular:
        return refused(QStringLiteral("not a file"));
    case SmallFile::Contents::Status::TooLarge:
        return refused(QStringLiteral("the file is too big"));
    case SmallFile::Contents::Status::Unreadable:
        return refused(QStringLiteral("cannot open the file: ") + file.error);
    }
    const QByteArray& bytes = file.bytes;
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file when it is read. size() still gives the unrotated
    // dimensions, which does not matter to the checks below: swapped sides have the same area.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid() || size.isEmpty()) {
        return refused(QStringLiteral("not a picture"));
    }
    // Widened before multiplying, because 50000 x 50000 is 2.5 billion and overflows a 32-bit int.
    // Exactly maxPixels, such as 8000 x 5000, still passes.
    if (qint64(size.width()) * size.height() > maxPixels) {
        return refused(QStringLiteral("the picture is too big"));
    }
    // A JPEG decoder may fill in the missing end of a file and report success, so the bytes are
    // checked before decoding.
    if (reader.format() == "jpeg" && !JpegStructure::isComplete(bytes)) {
        return refused(QStringLiteral("the picture is cut off"));
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        return refused(QStringLiteral("the picture does not decode: ") + reader.errorString());
    }
    return fromImage(image, box, keepAspectRatio);
}

PickedPicture PickedPicture::fromImage(const QImage& image, QSize box, bool keepAspectRatio) {
    if (image.isNull()) {
        return refused(QStringLiteral("no picture"));
    }
    PickedPicture picture;
    // Fitted pictures are only ever made smaller: enlarging would add bytes,
    // not detail.
    const bool fits = image.width() <= box.width() && image.height() <= box.height();
    if (!keepAspectRatio) {
        picture.pixels = image.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else if (fits) {
        picture.pixels = image;
    } else {
        // The tighter side decides: 4000 x 3000 into a box of 800 x 800 becomes 800 x 600.
        picture.pixels = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (picture.pixels.hasAlphaChannel()) {
        // JPEG has no transparency; see-through parts turn white, not black.
        QImage opaque(picture.pixels.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter(&opaque).drawImage(0, 0, picture.pixels);
        picture.pixels = opaque;
    } else {
        // Both branches end in RGB32, so `pixels` has one format whatever the source was.
        picture.pixels = picture.pixels.convertToFormat(QImage::Format_RGB32);
    }
    // The encoder writes straight into picture.jpeg. If it fails, a new refused picture is
    // returned and any partial bytes are dropped with this one.
    QBuffer out(&picture.jpeg);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(jpegQuality);
    if (!writer.write(picture.pixels)) {
        return refused(QStringLiteral("cannot encode the picture: ") + writer.errorString());
    }
    return picture;
}
