#pragma once

#include <QHashFunctions>
#include <QString>

// One tile of the standard z/x/y scheme: column x from the antimeridian
// eastwards, row y from the north, both from 0 to 2^z - 1.
struct TileKey {
    int z = 0;
    int x = 0;
    int y = 0;

    bool operator==(const TileKey&) const = default;
    // The tile one level up that covers this one.
    TileKey parent() const { return {z - 1, x >> 1, y >> 1}; }
    // The template's {z}, {x} and {y} replaced.
    QString url(QString tileUrlTemplate) const {
        return tileUrlTemplate.replace(QLatin1String("{z}"), QString::number(z))
            .replace(QLatin1String("{x}"), QString::number(x))
            .replace(QLatin1String("{y}"), QString::number(y));
    }
};

inline size_t qHash(const TileKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.z, key.x, key.y);
}
