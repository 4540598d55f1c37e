#pragma once

#include "TileKey.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>

// Decoded tiles in memory, bounded in bytes: past the bound the tiles
// used longest ago go first, but never those the view shows now. Tiles
// whose level lies more than a set distance from the view's go at once.
class TileCache {
public:
    // About a hundred 256-pixel tiles: five views' worth on a phone.
    static constexpr qsizetype defaultMaxBytes = 24 * 1024 * 1024;

    explicit TileCache(qsizetype maxBytes = defaultMaxBytes)
        : m_maxBytes(maxBytes) {}

    void insert(const TileKey& key, const QImage& image);
    // A null image when the tile is not here. Marks it as just used.
    QImage find(const TileKey& key);
    // The same without marking it.
    QImage peek(const TileKey& key) const { return m_tiles.value(key).image; }
    bool contains(const TileKey& key) const { return m_tiles.contains(key); }

    // The view now shows `shown` at level `zoom`: levels further than
    // `zoomDistance` are released, then the oldest tiles past the bound.
    void showing(const QList<TileKey>& shown, int zoom, int zoomDistance);

    qsizetype bytes() const { return m_bytes; }
    qsizetype count() const { return m_tiles.size(); }
    QList<TileKey> keys() const { return m_tiles.keys(); }

private:
    void remove(const TileKey& key);
    void trim();

    struct Entry {
        QImage image;
        quint64 used = 0;
    };
    qsizetype m_maxBytes;
    qsizetype m_bytes = 0;
    quint64 m_clock = 0;
    QHash<TileKey, Entry> m_tiles;
    QSet<TileKey> m_shown;
};
