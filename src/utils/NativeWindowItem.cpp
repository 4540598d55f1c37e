#include "NativeWindowItem.h"

#include <QQuickGraphicsConfiguration>
#include <QSurfaceFormat>

namespace {
// What is drawn there is flat and in painter's order: without a depth or
// stencil buffer, no pixel of a frame is cleared and tested twice.
QQuickWindow* flatWindow() {
    auto* window = new QQuickWindow;
    window->setColor(Qt::black);
    QSurfaceFormat format = window->format();
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    window->setFormat(format);
    QQuickGraphicsConfiguration configuration = window->graphicsConfiguration();
    configuration.setDepthBufferFor2D(false);
    window->setGraphicsConfiguration(configuration);
    return window;
}
} // namespace

NativeWindowItem::NativeWindowItem(QQuickItem* parent)
    : ChildWindowItem(flatWindow(), parent) {}

QQuickItem* NativeWindowItem::hostedContent() const {
    return hostWindow() ? hostWindow()->contentItem() : nullptr;
}

void NativeWindowItem::componentComplete() {
    if (QQuickItem* content = hostedContent()) {
        for (QQuickItem* child : childItems()) {
            child->setParentItem(content);
        }
    }
    ChildWindowItem::componentComplete();
}

void NativeWindowItem::itemChange(ItemChange change, const ItemChangeData& data) {
    ChildWindowItem::itemChange(change, data);
    if (change == ItemChildAddedChange && isComponentComplete()) {
        if (QQuickItem* content = hostedContent()) {
            data.item->setParentItem(content);
        }
    }
}
