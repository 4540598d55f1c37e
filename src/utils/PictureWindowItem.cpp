#include "PictureWindowItem.h"

#include "PictureWindow.h"

PictureWindowItem::PictureWindowItem(QQuickItem* parent)
    : ChildWindowItem(new PictureWindow, parent) {}

PictureWindow* PictureWindowItem::pictureWindow() const {
    return static_cast<PictureWindow*>(childWindow());
}

QSize PictureWindowItem::pixelSize() const {
    if (pictureWindow() && pictureWindow()->isVisible()) {
        return pictureWindow()->pixelSize();
    }
    return (size() * (window() ? window()->devicePixelRatio() : 1.0)).toSize();
}

void PictureWindowItem::showPicture(const QImage& picture) {
    if (pictureWindow()) {
        pictureWindow()->showPicture(picture);
    }
}

QImage PictureWindowItem::picture() const {
    return pictureWindow() ? pictureWindow()->picture() : QImage();
}

// A window shown lies over its siblings: the picture goes under the
// windows of the items drawn over it.
void PictureWindowItem::shown() {
    pictureWindow()->lower();
}
