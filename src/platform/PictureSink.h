#pragma once

#include <QImage>
#include <QSize>

// A native window that shows pictures made ready for it: RGB at its own
// pixel size, put on the screen as they are. Where OpenGL is drawn in
// software, this costs a fraction of a textured, shaded quad. On the
// window's thread only.
class PictureSink {
public:
    virtual ~PictureSink() = default;
    // The size in device pixels that pictures are wanted at.
    virtual QSize pixelSize() const = 0;
    // Puts the picture on the screen at once and keeps it there.
    virtual void showPicture(const QImage& picture) = 0;
};
