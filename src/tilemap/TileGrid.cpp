/*
 * Turns a view into the tiles that cover it. toUnits() and toScreen() are each other's inverse
 * around the view's centre; visibleTiles() takes the view's corners through the first,
 * screenRect() puts a tile back through the second.
 */
#include "TileGrid.h"

#include "WebMercator.h"

#include <algorithm>
#include <cmath>

QPointF MapViewport::toUnits(QPointF screen) const {
    return center + (screen - QPointF(size.width() / 2, size.height() / 2)) / scale;
}

QPointF MapViewport::toScreen(QPointF units) const {
    return (units - center) * scale + QPointF(size.width() / 2, size.height() / 2);
}

namespace TileGrid {
// Scale 1/60000 gives 19 - 15.87 = 3.13, so level 3.
int zoomFor(double scale, int maxZoom) {
    const long zoom = std::lround(WebMercator::zoomForScale(scale));
    return int(std::clamp<long>(zoom, 0, maxZoom));
}

QList<TileKey> visibleTiles(const MapViewport& viewport, int maxZoom) {
    const int z = zoomFor(viewport.scale, maxZoom);
    const int side = 1 << z;
    const double tileSide = WebMercator::worldUnits / side;
    const QPointF topLeft = viewport.toUnits({0, 0});
    const QPointF bottomRight = viewport.toUnits({viewport.size.width(), viewport.size.height()});
    const auto first = [&](double units) {
        return std::clamp(int(std::floor(units / tileSide)), 0, side - 1);
    };
    // A view ending exactly on a tile border leaves out the tile beyond: 2.0 tile sides give
    // ceil(2.0) - 1 = column 1.
    const auto last = [&](double units) {
        return std::clamp(int(std::ceil(units / tileSide)) - 1, 0, side - 1);
    };
    QList<TileKey> keys;
    // Without this test the clamping in first() and last() would return edge tiles for a view
    // wholly outside the world.
    if (viewport.size.isEmpty() || bottomRight.x() <= 0 || bottomRight.y() <= 0 ||
        topLeft.x() >= WebMercator::worldUnits || topLeft.y() >= WebMercator::worldUnits) {
        return keys;
    }
    for (int y = first(topLeft.y()); y <= last(bottomRight.y()); ++y) {
        for (int x = first(topLeft.x()); x <= last(bottomRight.x()); ++x) {
            keys.append({z, x, y});
        }
    }
    return keys;
}

QRectF screenRect(const TileKey& key, const MapViewport& viewport) {
    const double tileSide = WebMercator::worldUnits / double(1 << key.z);
    const QPointF topLeft = viewport.toScreen({key.x * tileSide, key.y * tileSide});
    return {topLeft, QSizeF(tileSide, tileSide) * viewport.scale};
}
} // namespace TileGrid
