#pragma once

#include "TileKey.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// What a map view shows: its centre in map units, its scale (screen units
// per map unit) and its size on the screen.
struct MapViewport {
    QPointF center;
    double scale = 1;
    QSizeF size;

    // A point of the screen (from the view's top left) in map units, and back.
    QPointF toUnits(QPointF screen) const;
    QPointF toScreen(QPointF units) const;
};

// Which tiles a view needs: those of the zoom level nearest the view's,
// drawn larger or smaller between levels.
namespace TileGrid {
int zoomFor(double scale, int maxZoom);
// The tiles of that level that cross the view, from the top left, row by row.
QList<TileKey> visibleTiles(const MapViewport& viewport, int maxZoom);
// Where a tile (of any level) lies on the screen.
QRectF screenRect(const TileKey& key, const MapViewport& viewport);
} // namespace TileGrid
