#pragma once

#include "ChildWindowItem.h"

#include <QtQml/qqmlregistration.h>

// Shows its child items in a native window of its own, kept over the item:
// what changes there (a video) redraws only that window, and the rest of
// the screen is not drawn again for it. One inside another's window lies
// over that window's items in the same way.
class NativeWindowItem : public ChildWindowItem {
    Q_OBJECT
    QML_ELEMENT
    // Where the child items live now, for whoever walks the scene.
    Q_PROPERTY(QQuickItem* hostedContent READ hostedContent CONSTANT)

public:
    explicit NativeWindowItem(QQuickItem* parent = nullptr);

    QQuickItem* hostedContent() const;

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    QQuickWindow* hostWindow() const { return static_cast<QQuickWindow*>(childWindow()); }
};
