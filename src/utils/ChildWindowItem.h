#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>

// Keeps a native child window over the item's place in the window the
// item is in, shown while the item is. The window lies above everything
// its parent window draws, so nothing else may overlap the item.
class ChildWindowItem : public QQuickItem {
    Q_OBJECT
    // Presses and touches go through the window to the one under it (a
    // mark over a picture that is pressed on).
    Q_PROPERTY(bool passesInput READ passesInput WRITE setPassesInput NOTIFY passesInputChanged)

public:
    // Takes `window`; it is deleted with the item or with its parent
    // window, whichever goes first.
    ChildWindowItem(QWindow* window, QQuickItem* parent);
    ~ChildWindowItem() override;

    bool passesInput() const;
    void setPassesInput(bool passes);

signals:
    void passesInputChanged();

protected:
    QWindow* childWindow() const { return m_window; }
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    // The window was just shown.
    virtual void shown() {}

private:
    void followWindow(QQuickWindow* window);
    void place();

    QPointer<QWindow> m_window;
    QPointer<QQuickWindow> m_parentWindow;
    QMetaObject::Connection m_frames;
};
