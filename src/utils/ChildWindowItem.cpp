/*
 * Ties a native window to a Qt Quick item by reparenting it to the item's window and copying the
 * item's scene rectangle to it. followWindow() runs when the scene changes or the item is
 * complete, and place() then runs on visibility and geometry changes and on the parent window's
 * frames.
 */
#include "ChildWindowItem.h"

ChildWindowItem::ChildWindowItem(QWindow* window, QQuickItem* parent)
    : QQuickItem(parent)
    , m_window(window) {
    m_window->setFlag(Qt::FramelessWindowHint);
}

ChildWindowItem::~ChildWindowItem() {
    disconnect(m_frames);
    // The pointer is null if the parent window already deleted the child, and deleting null does
    // nothing.
    delete m_window;
}

bool ChildWindowItem::passesInput() const {
    return m_window && m_window->flags().testFlag(Qt::WindowTransparentForInput);
}

void ChildWindowItem::setPassesInput(bool passes) {
    if (!m_window || passesInput() == passes) {
        return;
    }
    m_window->setFlag(Qt::WindowTransparentForInput, passes);
    emit passesInputChanged();
}

void ChildWindowItem::componentComplete() {
    QQuickItem::componentComplete();
    followWindow(window());
}

void ChildWindowItem::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange) {
        followWindow(data.window);
    } else if (change == ItemVisibleHasChanged) {
        place();
    }
}

void ChildWindowItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    place();
}

void ChildWindowItem::followWindow(QQuickWindow* window) {
    // Drops the link to the previous window, whose frames would otherwise go on calling place().
    disconnect(m_frames);
    if (!m_window) {
        return;
    }
    m_parentWindow = window;
    m_window->setParent(window);
    if (window) {
        // An ancestor that moves moves the item in the scene: looked at
        // whenever the parent window draws, which it does after any move.
        m_frames = connect(window, &QQuickWindow::afterAnimating, this, &ChildWindowItem::place);
    }
    place();
}

void ChildWindowItem::place() {
    if (!m_window) {
        return;
    }
    const bool shown = m_parentWindow && isVisible() && isComponentComplete();
    if (shown) {
        // Rounds outwards to whole pixels: x 10.4 with width 100 becomes 10 to 111, so the item is
        // fully covered.
        const QRect rect = mapRectToScene(boundingRect()).toAlignedRect();
        if (m_window->geometry() != rect) {
            m_window->setGeometry(rect);
        }
    }
    // Comes after the geometry so the window appears in its new place; shown() is called only on
    // the change from hidden to visible.
    if (m_window->isVisible() != shown) {
        m_window->setVisible(shown);
        if (shown) {
            this->shown();
        }
    }
}
