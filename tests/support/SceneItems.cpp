/*
 * Finds items in a Qt Quick scene as a user would see them, clicks them and works out their
 * effective opacity. The search goes depth first and returns the first match.
 */
#include "SceneItems.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

QQuickItem* findShown(QQuickItem* root, const std::function<bool(QQuickItem*)>& wanted) {
    // A hidden or fully transparent item rules out everything below it.
    if (!root->isVisible() || root->opacity() == 0) {
        return nullptr;
    }
    if (wanted(root)) {
        return root;
    }
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findShown(child, wanted)) {
            return found;
        }
    }
    // Items shown in a native window of their own (NativeWindowItem).
    if (auto* hosted = root->property("hostedContent").value<QQuickItem*>()) {
        // Hosted content is searched last, after the ordinary children gave no match.
        return findShown(hosted, wanted);
    }
    return nullptr;
}

QQuickItem* findShown(QQuickItem* root, const char* property, const QString& value) {
    return findShown(
        root, [&](QQuickItem* item) { return item->property(property).toString() == value; });
}

void clickCentre(QQuickWindow* window, QQuickItem* item) {
    // The scene position is relative to the item's own window, so the click must go to that
    // window.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // An item in a child window gets the click there.
    QTest::mouseClick(item->window() ? item->window() : window, Qt::LeftButton, {},
                      centre.toPoint());
}

qreal shownOpacity(const QQuickItem* item) {
    qreal opacity = 1;
    for (; item; item = item->parentItem()) {
        // Opacities multiply up the parents: 0.5 inside 0.5 shows as 0.25.
        opacity *= item->opacity();
    }
    return opacity;
}
