#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Work that belongs to the window's next frame: request() asks the window
// for a frame, and reached() is raised in that frame's polish step, before
// anything is laid out or drawn, so that what is done there shows in the
// frame itself. Requests before the frame make one reached().
class NextFrame : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    using QQuickItem::QQuickItem;

    void request() { polish(); }

signals:
    void reached();

protected:
    void updatePolish() override { emit reached(); }
};
