#pragma once

#include "WorldAtlas.h"

#include <QByteArray>
#include <QImage>

// Draws one 256-pixel map tile of the standard z/x/y scheme (x from the
// antimeridian eastwards, y from the north): sea, land, coastlines and
// country borders. Safe to call from several threads at once.
class TileRenderer {
public:
    static constexpr int tileSize = 256;
    // Deeper than the outlines are detailed, so that a map zoomed all the
    // way in still has tiles.
    static constexpr int maxZoom = 16;

    explicit TileRenderer(const WorldAtlas& atlas = WorldAtlas::builtIn());

    static bool isTile(int z, int x, int y);
    QImage render(int z, int x, int y) const;
    // The tile as a PNG file; empty for a tile outside the scheme.
    QByteArray png(int z, int x, int y) const;

private:
    const WorldAtlas& m_atlas;
};
