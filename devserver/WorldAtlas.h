#pragma once

#include <QByteArray>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

// The world's land and country outlines, read from a TopoJSON topology
// (the `land` and `countries` collections of Natural Earth's data) and
// projected to Web Mercator, with the whole world 256 units wide: the
// coordinates of tile 0/0/0. Rings that cross the antimeridian are
// unwrapped, so a shape may reach past 0 or 256 and is drawn a second time
// one world over.
class WorldAtlas {
public:
    struct Shape {
        QPainterPath path;
        QRectF bounds;
    };

    // The topology compiled into the dev server.
    static const WorldAtlas& builtIn();
    // nullopt-like: an atlas with no shapes and *error set when the text is
    // not a topology with those collections.
    static WorldAtlas fromTopoJson(const QByteArray& json, QString* error);

    const QList<Shape>& land() const { return m_land; }
    const QList<Shape>& countries() const { return m_countries; }

private:
    QList<Shape> m_land;
    QList<Shape> m_countries;
};
