#include "NativeWindowItem.h"

#include <QQuickGraphicsConfiguration>
#include <QSurfaceFormat>

namespace {
// What is drawn there is flat and in painter's order: without a depth or
// stencil buffer, no pixel of a frame is cleared and tested twice.
void drawFlat(QQuickWindow* window) {
    QSurfaceFormat format = window->format();
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    window->setFormat(format);
    QQuickGraphicsConfiguration configuration = window->graphicsConfiguration();
    configuration.setDepthBufferFor2D(false);
    window->setGraphicsConfiguration(configuration);
}
} // namespace

NativeWindowItem::NativeWindowItem(QQuickItem* parent)
    : QQuickItem(parent)
    , m_window(new QQuickWindow) {
    m_window->setFlag(Qt::FramelessWindowHint);
    m_window->setColor(Qt::black);
    drawFlat(m_window);
}

NativeWindowItem::~NativeWindowItem() {
    disconnect(m_frames);
    delete m_window;
}

void NativeWindowItem::componentComplete() {
    QQuickItem::componentComplete();
    adoptChildren();
    followWindow(window());
}

void NativeWindowItem::adoptChildren() {
    if (!m_window) {
        return;
    }
    for (QQuickItem* child : childItems()) {
        child->setParentItem(m_window->contentItem());
    }
}

void NativeWindowItem::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (!m_window) {
        return;
    }
    if (change == ItemChildAddedChange && isComponentComplete()) {
        data.item->setParentItem(m_window->contentItem());
    } else if (change == ItemSceneChange) {
        followWindow(data.window);
    } else if (change == ItemVisibleHasChanged) {
        place();
    }
}

void NativeWindowItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    place();
}

void NativeWindowItem::followWindow(QQuickWindow* window) {
    disconnect(m_frames);
    if (!m_window) {
        return;
    }
    m_mainWindow = window;
    m_window->setParent(window);
    if (window) {
        // An ancestor that moves moves the item in the scene: looked at
        // whenever the main window draws, which it does after any move.
        m_frames = connect(window, &QQuickWindow::afterAnimating, this, &NativeWindowItem::place);
    }
    place();
}

void NativeWindowItem::place() {
    if (!m_window) {
        return;
    }
    const bool shown = m_mainWindow && isVisible() && isComponentComplete();
    if (shown) {
        const QRect rect = mapRectToScene(boundingRect()).toAlignedRect();
        if (m_window->geometry() != rect) {
            m_window->setGeometry(rect);
        }
    }
    if (m_window->isVisible() != shown) {
        m_window->setVisible(shown);
    }
}
