#pragma once

#include <QPointF>

// Web Mercator map units: at scale 1 the whole world is 2^27 units wide
// (zoom level 19 of 256-unit tiles), x growing east from the antimeridian
// and y south from the northern edge (about 85.05 degrees north). A point
// given as QPointF(longitude, latitude) is in degrees.
namespace WebMercator {
inline constexpr double worldUnits = 134217728.0; // 2^27
inline constexpr int tileUnits = 256;
inline constexpr int unitZoom = 19; // the zoom level whose tiles are 256 units at scale 1
inline constexpr double maxLatitude = 85.0511287798066;

// Latitudes beyond maxLatitude land on the edge.
QPointF project(QPointF lonLat);
QPointF unproject(QPointF units);

// The zoom level a scale shows: 19 + log2(scale); and back.
double zoomForScale(double scale);
double scaleForZoom(double zoom);
} // namespace WebMercator
