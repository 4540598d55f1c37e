#pragma once

#include "ChildWindowItem.h"
#include "PictureSink.h"

#include <QtQml/qqmlregistration.h>

class PictureWindow;

// The player's picture where OpenGL is drawn in software: a native window
// of its own, without OpenGL, over the item's place, under the windows of
// the items over it (their windows are its siblings), showing the
// pictures handed to it as BroadcastPlayer's video sink.
class PictureWindowItem : public ChildWindowItem, public PictureSink {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit PictureWindowItem(QQuickItem* parent = nullptr);

    QSize pixelSize() const override;
    void showPicture(const QImage& picture) override;
    // What the window shows now; null before the first picture.
    QImage picture() const;

protected:
    void shown() override;

private:
    PictureWindow* pictureWindow() const;
};
