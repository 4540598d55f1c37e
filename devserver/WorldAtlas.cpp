/*
 * Turns TopoJSON text into painter paths on a world 256 units wide. The shared arcs are first
 * decoded to longitude and latitude; each polygon then names its rings by arc index, and every
 * ring is joined, unwrapped and projected before it joins the polygon's path. Unwrapping has to
 * come before projection, since it works in degrees. The built-in atlas goes through the same
 * steps once and is then shared.
 */
#include "WorldAtlas.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace {
// Web Mercator stops short of the poles.
constexpr double maxLatitude = 85.0511287798;

// Longitude -180 gives x 0 and 0 gives 128; latitude 0 gives y 128, and y grows southwards. The
// clamp keeps tan and 1/cos finite at the poles. Longitude is not clamped, so an unwrapped 190
// lands at about 263.1, past the right edge.
QPointF project(double longitude, double latitude) {
    const double lat = std::clamp(latitude, -maxLatitude, maxLatitude) * std::numbers::pi / 180;
    const double x = (longitude + 180) / 360 * 256;
    const double y = (1 - std::log(std::tan(lat) + 1 / std::cos(lat)) / std::numbers::pi) / 2 * 256;
    return {x, y};
}

using Arc = QList<QPointF>; // longitude, latitude

QList<Arc> decodeArcs(const QJsonObject& topology) {
    const QJsonObject transform = topology.value("transform").toObject();
    const QJsonArray scale = transform.value("scale").toArray();
    const QJsonArray translate = transform.value("translate").toArray();
    const bool quantized = scale.size() == 2 && translate.size() == 2;
    QList<Arc> arcs;
    for (const QJsonValue& arcValue : topology.value("arcs").toArray()) {
        Arc arc;
        double x = 0;
        double y = 0;
        for (const QJsonValue& pointValue : arcValue.toArray()) {
            const QJsonArray point = pointValue.toArray();
            if (quantized) {
                // Quantized points are steps from the point before, so they are summed first and
                // scaled after. With scale 0.1 and translate -180, x steps 10 and 2 give -179 and
                // -178.8. The sums start at 0 again for each arc.
                x += point.at(0).toDouble();
                y += point.at(1).toDouble();
                arc.append({x * scale.at(0).toDouble() + translate.at(0).toDouble(),
                            y * scale.at(1).toDouble() + translate.at(1).toDouble()});
            } else {
                arc.append({point.at(0).toDouble(), point.at(1).toDouble()});
            }
        }
        // An arc without points is kept too, because rings refer to arcs by their position in this
        // list.
        arcs.append(arc);
    }
    return arcs;
}

// A ring from its arcs (a negative index ~i is arc i backwards), unwrapped
// across the antimeridian and projected.
QPolygonF ring(const QJsonArray& indexes, const QList<Arc>& arcs) {
    QList<QPointF> points;
    for (const QJsonValue& indexValue : indexes) {
        const int index = indexValue.toInt();
        // Index -1 means arc 0 and -3 means arc 2, so arc 0 can be named backwards as well.
        const int arcIndex = index >= 0 ? index : ~index;
        if (arcIndex < 0 || arcIndex >= arcs.size()) {
            continue;
        }
        // Reversing works on a copy: the same arc may serve another ring in its stored direction.
        Arc arc = arcs.at(arcIndex);
        if (index < 0) {
            std::reverse(arc.begin(), arc.end());
        }
        // Arcs share their end points; each is written once.
        for (qsizetype i = points.isEmpty() ? 0 : 1; i < arc.size(); ++i) {
            points.append(arc.at(i));
        }
    }
    QPolygonF projected;
    projected.reserve(points.size());
    // The shift stays in force until the ring crosses back. Longitudes 179 and -179 jump by -358,
    // so 360 is added from there on: -179 becomes 181, and x runs from 255.3 to 256.7 instead of
    // back across the whole map.
    double shift = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (i > 0) {
            const double jump = points.at(i).x() - points.at(i - 1).x();
            if (jump > 180) {
                shift -= 360;
            } else if (jump < -180) {
                shift += 360;
            }
        }
        projected.append(project(points.at(i).x() + shift, points.at(i).y()));
    }
    return projected;
}

// Each polygon of a MultiPolygon becomes a Shape of its own, with its own bounds. A lone Polygon
// is wrapped in a list of one so that the same loop serves both; other geometry types yield
// nothing.
QList<WorldAtlas::Shape> shapes(const QJsonObject& collection, const QList<Arc>& arcs) {
    QList<WorldAtlas::Shape> result;
    for (const QJsonValue& geometryValue : collection.value("geometries").toArray()) {
        const QJsonObject geometry = geometryValue.toObject();
        const QString type = geometry.value("type").toString();
        QJsonArray polygons;
        if (type == QLatin1String("Polygon")) {
            polygons.append(geometry.value("arcs"));
        } else if (type == QLatin1String("MultiPolygon")) {
            polygons = geometry.value("arcs").toArray();
        }
        for (const QJsonValue& polygon : polygons) {
            WorldAtlas::Shape shape;
            // All rings of a polygon share one path, so odd-even filling leaves its holes open
            // whichever way the rings run.
            shape.path.setFillRule(Qt::OddEvenFill);
            for (const QJsonValue& rings : polygon.toArray()) {
                shape.path.addPolygon(ring(rings.toArray(), arcs));
                shape.path.closeSubpath();
            }
            shape.bounds = shape.path.boundingRect();
            if (!shape.path.isEmpty()) {
                result.append(shape);
            }
        }
    }
    return result;
}
} // namespace

const WorldAtlas& WorldAtlas::builtIn() {
    // Loaded on the first call and kept until the program ends, so the reference may be held. A
    // failed load is not tried again: callers then get an atlas without shapes.
    static const WorldAtlas atlas = [] {
        QFile file(QStringLiteral(":/world-atlas/countries-50m.json"));
        QString error;
        WorldAtlas loaded =
            file.open(QIODevice::ReadOnly) ? fromTopoJson(file.readAll(), &error) : WorldAtlas();
        if (loaded.m_land.isEmpty()) {
            qWarning().noquote() << "the built-in world outlines do not load:" << error;
        }
        return loaded;
    }();
    return atlas;
}

WorldAtlas WorldAtlas::fromTopoJson(const QByteArray& json, QString* error) {
    QJsonParseError parseError;
    // Text that is not JSON gives an empty object and so fails the type test below. On success
    // error is left untouched.
    const QJsonObject topology = QJsonDocument::fromJson(json, &parseError).object();
    const QJsonObject objects = topology.value("objects").toObject();
    if (topology.value("type").toString() != QLatin1String("Topology") ||
        !objects.contains("land") || !objects.contains("countries")) {
        *error = QStringLiteral("not a topology with land and countries");
        return {};
    }
    const QList<Arc> arcs = decodeArcs(topology);
    WorldAtlas atlas;
    atlas.m_land = shapes(objects.value("land").toObject(), arcs);
    atlas.m_countries = shapes(objects.value("countries").toObject(), arcs);
    return atlas;
}
