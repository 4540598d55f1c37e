/*
 * Draws a tile in layers: sea, filled land, country borders, then coastlines. The atlas uses a
 * world 256 units wide, and each shape is moved and scaled from there to the tile's pixels. Every
 * call paints its own image and only reads the atlas.
 */
#include "TileRenderer.h"

#include <QBuffer>
#include <QPainter>

namespace {
const QColor sea(0xAA, 0xD3, 0xDF);
const QColor land(0xF2, 0xEF, 0xE9);
const QColor coast(0x8A, 0xA8, 0xB8);
const QColor border(0xB0, 0x9C, 0xB5);
} // namespace

TileRenderer::TileRenderer(const WorldAtlas& atlas)
    : m_atlas(atlas) {}

bool TileRenderer::isTile(int z, int x, int y) {
    if (z < 0 || z > maxZoom) {
        return false;
    }
    // Zoom z has 2^z tiles a side, so at zoom 2 x and y run from 0 to 3.
    const int side = 1 << z;
    return x >= 0 && x < side && y >= 0 && y < side;
}

QImage TileRenderer::render(int z, int x, int y) const {
    QImage image(tileSize, tileSize, QImage::Format_RGB32);
    image.fill(sea);
    if (!isTile(z, x, y)) {
        return image;
    }
    // At zoom 2 a tile is 64 units wide and a unit is 4 pixels; tile x = 1 covers 64 to 128.
    const double side = tileSize / double(1 << z); // the tile in world units
    const QRectF tile(x * side, y * side, side, side);
    const double pixelsPerUnit = tileSize / side;

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto draw = [&](const QList<WorldAtlas::Shape>& shapes, auto&& paint) {
        // A shape unwrapped past the antimeridian shows again one world over.
        for (const double wrap : {0.0, -256.0, 256.0}) {
            for (const WorldAtlas::Shape& shape : shapes) {
                // Shifted by -256, a shape spanning 250 to 260 lies at -6 to 4 and so reaches the
                // westernmost tiles.
                if (!shape.bounds.translated(wrap, 0).intersects(tile)) {
                    continue;
                }
                // Points are moved first and then scaled: at zoom 2 in tile x = 1, world x 70
                // lands on pixel (70 - 64) * 4 = 24. The false replaces the previous shape's
                // transform instead of adding to it.
                painter.setTransform(QTransform::fromScale(pixelsPerUnit, pixelsPerUnit)
                                         .translate(wrap - tile.x(), -tile.y()),
                                     false);
                // Coordinates are scaled by the transform, not the pen.
                paint(shape.path);
            }
        }
    };

    draw(m_atlas.land(), [&](const QPainterPath& path) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(land);
        painter.drawPath(path);
    });
    // Borders first, so that the coast drawn over them stays a whole line.
    QPen borderPen(border, z >= 5 ? 1.0 : 0.6, z >= 4 ? Qt::DashLine : Qt::SolidLine);
    borderPen.setCosmetic(true);
    QPen coastPen(coast, z >= 5 ? 1.2 : 0.8);
    coastPen.setCosmetic(true);
    // With the land brush still set, the coast pass would fill the land again and cover the
    // borders.
    painter.setBrush(Qt::NoBrush);
    for (const auto& [shapes, pen] :
         {std::pair{&m_atlas.countries(), borderPen}, std::pair{&m_atlas.land(), coastPen}}) {
        painter.setPen(pen);
        draw(*shapes, [&](const QPainterPath& path) { painter.drawPath(path); });
    }
    return image;
}

QByteArray TileRenderer::png(int z, int x, int y) const {
    // Checked here as well because render() returns plain sea for such a tile, which would pass
    // for a real one.
    if (!isTile(z, x, y)) {
        return {};
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    render(z, x, y).save(&buffer, "PNG");
    return bytes;
}
