/*
 * Converts between degrees, map units and zoom levels; each pair of functions inverts the other
 * within the latitude limit.
 */
#include "WebMercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace WebMercator {
QPointF project(QPointF lonLat) {
    const double latitude =
        std::clamp(lonLat.y(), -maxLatitude, maxLatitude) * std::numbers::pi / 180;
    const double x = (lonLat.x() + 180) / 360;
    const double y = (1 - std::asinh(std::tan(latitude)) / std::numbers::pi) / 2;
    return {x * worldUnits, y * worldUnits};
}

QPointF unproject(QPointF units) {
    const double x = units.x() / worldUnits;
    const double y = units.y() / worldUnits;
    const double latitude = std::atan(std::sinh(std::numbers::pi * (1 - 2 * y)));
    return {x * 360 - 180, latitude * 180 / std::numbers::pi};
}

// Needs a scale above zero; 0.5 gives level 18.
double zoomForScale(double scale) {
    return unitZoom + std::log2(scale);
}

double scaleForZoom(double zoom) {
    return std::exp2(zoom - unitZoom);
}
} // namespace WebMercator
