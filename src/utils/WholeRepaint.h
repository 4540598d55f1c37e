#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Tells the software scene graph that its whole area is to be drawn anew in
// the next frame (update()). That renderer works out what changed from
// every moved item and clips its painting to the result: for a list that
// scrolls, a region of many small rectangles, each clipped to and painted
// over again for every item below it. One rectangle the size of the list
// is simpler to paint, and the pictures under it are copied whole. It
// draws nothing; other scene graphs get no node from it.
class WholeRepaint : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit WholeRepaint(QQuickItem* parent = nullptr);

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) override;
};
