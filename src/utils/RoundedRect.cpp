#include "RoundedRect.h"

#include <QImageReader>
#include <QSize>

namespace {
const char* const pictureFile = ":/embedded/rounded.png";
constexpr QRect slice(25, 25, 1, 1);

// x * c / 255 rounded down: 255 * c / 255 is c, so white takes the colour
// exactly, and premultiplied edge pixels stay premultiplied.
inline uint multiply(uint x, uint c) {
    return (x * c) / 255;
}
} // namespace

QImage RoundedRect::picture() {
    static const QImage image = [] {
        // The format is known, so no image plugin is loaded to find it out.
        QImageReader reader(QString::fromLatin1(pictureFile), "png");
        reader.setAutoDetectImageFormat(false);
        return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }();
    return image;
}

QRect RoundedRect::centreSlice() {
    return slice;
}

QMargins RoundedRect::borders() {
    const QSize size = picture().size();
    return QMargins(slice.left(), slice.top(), size.width() - slice.right() - 1,
                    size.height() - slice.bottom() - 1);
}

QImage RoundedRect::createRoundedRect(quint32 color) {
    const uint red = (color >> 16) & 0xFF;
    const uint green = (color >> 8) & 0xFF;
    const uint blue = color & 0xFF;
    QImage image = picture().copy();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(multiply(qRed(p), red), multiply(qGreen(p), green),
                            multiply(qBlue(p), blue), qAlpha(p));
        }
    }
    return image;
}
