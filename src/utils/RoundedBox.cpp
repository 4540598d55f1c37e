/*
 * Draws the tinted picture as nine image nodes that share one texture. setColor() only records
 * that the tint changed; updatePaintNode() later builds the picture and texture if needed, then
 * lays out the nine pieces from the edges computed for the picture and for the item. Colour
 * changes therefore cost a new texture, while size changes only move rectangles.
 */
#include "RoundedBox.h"

#include "RoundedRect.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <algorithm>
#include <array>

namespace {
// The nine pieces of one box and the texture they share, which it owns.
class BoxNode : public QSGNode {
public:
    explicit BoxNode(QQuickWindow* window) {
        for (QSGImageNode*& piece : pieces) {
            piece = window->createImageNode();
            piece->setFiltering(QSGTexture::Linear);
            appendChildNode(piece);
        }
    }
    ~BoxNode() override { delete m_texture; }

    void setTexture(QSGTexture* texture) {
        for (QSGImageNode* piece : pieces) {
            piece->setTexture(texture);
        }
        // Deleted only after every piece points to the new texture, so no node is left holding a
        // freed one.
        delete m_texture;
        m_texture = texture;
    }

    // Row by row from the top left.
    std::array<QSGImageNode*, 9> pieces{};

private:
    QSGTexture* m_texture = nullptr;
};

// The edges of the three columns (or rows) of the grid: in the picture,
// and on the item, where the far border follows the centre, which shrinks
// to nothing when the item is smaller than both borders.
std::array<qreal, 4> sourceEdges(int size, int nearBorder, int farBorder) {
    return {0.0, qreal(nearBorder), qreal(size - farBorder), qreal(size)};
}

std::array<qreal, 4> targetEdges(qreal size, int nearBorder, int farBorder) {
    // With a size of 100 and borders of 25, the centre is 50 and the edges are 0, 25, 75 and 100.
    const qreal centre = std::max<qreal>(0, size - nearBorder - farBorder);
    return {0.0, qreal(nearBorder), nearBorder + centre, size};
}
} // namespace

RoundedBox::RoundedBox(QQuickItem* parent)
    : QQuickItem(parent)
    , m_color(QColor::fromRgb(RoundedRect::defaultColor)) {
    // Without this flag the scene graph does not call updatePaintNode().
    setFlag(ItemHasContents);
}

void RoundedBox::setColor(const QColor& color) {
    if (color == m_color) {
        return;
    }
    // rgb() leaves alpha out, so a change of alpha alone builds no new texture. An earlier change
    // not yet drawn is kept by the "or".
    m_tintChanged = m_tintChanged || color.rgb() != m_color.rgb();
    m_color = color;
    emit colorChanged();
    update();
}

QSGNode* RoundedBox::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    if (width() <= 0 || height() <= 0) {
        delete oldNode;
        // The texture went with the node, so the next node has to get a new one.
        m_tintChanged = true;
        return nullptr;
    }
    auto* node = static_cast<BoxNode*>(oldNode);
    if (!node) {
        node = new BoxNode(window());
        m_tintChanged = true;
    }
    if (m_tintChanged) {
        const QImage picture = RoundedRect::createRoundedRect(m_color.rgb() & 0xFFFFFF);
        node->setTexture(
            window()->createTextureFromImage(picture, QQuickWindow::TextureCanUseAtlas));
        m_tintChanged = false;
    }
    // The tinted image is a copy of this picture, so its size and borders hold for the texture
    // too.
    const QSize pictureSize = RoundedRect::picture().size();
    const QMargins borders = RoundedRect::borders();
    const auto sourceX = sourceEdges(pictureSize.width(), borders.left(), borders.right());
    const auto sourceY = sourceEdges(pictureSize.height(), borders.top(), borders.bottom());
    const auto targetX = targetEdges(width(), borders.left(), borders.right());
    const auto targetY = targetEdges(height(), borders.top(), borders.bottom());
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Row 1, column 2 is piece 5, the right border: its height stretches and its width
            // stays.
            QSGImageNode* piece = node->pieces[row * 3 + column];
            piece->setSourceRect(QRectF(QPointF(sourceX[column], sourceY[row]),
                                        QPointF(sourceX[column + 1], sourceY[row + 1])));
            piece->setRect(QRectF(QPointF(targetX[column], targetY[row]),
                                  QPointF(targetX[column + 1], targetY[row + 1])));
        }
    }
    return node;
}
