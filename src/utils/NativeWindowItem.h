#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// Shows its child items in a native window of its own, kept over the item:
// what changes there (a video) redraws only that window, and the rest of
// the screen is not drawn again for it. The window lies above everything
// the main window draws, so nothing else may overlap the item. One inside
// another's window lies over that window's items in the same way.
class NativeWindowItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // Where the child items live now, for whoever walks the scene.
    Q_PROPERTY(QQuickItem* hostedContent READ hostedContent CONSTANT)

public:
    explicit NativeWindowItem(QQuickItem* parent = nullptr);
    ~NativeWindowItem() override;

    QQuickItem* hostedContent() const { return m_window ? m_window->contentItem() : nullptr; }

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void adoptChildren();
    void followWindow(QQuickWindow* window);
    void place();

    // A child of the main window, which deletes it when it goes first.
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickWindow> m_mainWindow;
    QMetaObject::Connection m_frames;
};
