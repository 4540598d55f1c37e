/*
 * Keeps one transparent rectangle node under the software renderer and marks it changed at each
 * update, so that the item's whole area is repainted.
 */
#include "WholeRepaint.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSGSimpleRectNode>

WholeRepaint::WholeRepaint(QQuickItem* parent)
    : QQuickItem(parent) {
    // Without this flag the scene graph does not call updatePaintNode().
    setFlag(ItemHasContents);
}

QSGNode* WholeRepaint::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    const bool software =
        window() && window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    if (!software || width() <= 0 || height() <= 0) {
        // Returning null does not free the old node, so it is deleted here.
        delete oldNode;
        return nullptr;
    }
    auto* node = static_cast<QSGSimpleRectNode*>(oldNode);
    if (!node) {
        // Fully transparent: the raster painter fills nothing.
        node = new QSGSimpleRectNode(boundingRect(), Qt::transparent);
    }
    node->setRect(boundingRect());
    node->markDirty(QSGNode::DirtyMaterial);
    return node;
}
