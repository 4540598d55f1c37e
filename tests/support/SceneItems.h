#pragma once

#include <QString>

#include <functional>

class QQuickItem;
class QQuickWindow;

// Finding and pressing items of a Qt Quick scene as a user meets them: an
// item that is hidden or fully transparent hides everything below it.

// The first item from `root` down, in the order of the tree, that shows and
// that `wanted` accepts; null when none does.
QQuickItem* findShown(QQuickItem* root, const std::function<bool(QQuickItem*)>& wanted);

// The same for the item whose `property` reads as `value`: a control by
// its text, or any item by its object name.
QQuickItem* findShown(QQuickItem* root, const char* property, const QString& value);

// What an item's opacity comes to on screen, its parents' included.
qreal shownOpacity(const QQuickItem* item);

// A left click at the middle of `item`.
void clickCentre(QQuickWindow* window, QQuickItem* item);
