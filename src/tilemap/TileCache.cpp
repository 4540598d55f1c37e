/*
 * Keeps tiles in a hash stamped from a counter that rises with each use, so the lowest stamp marks
 * the tile used longest ago.
 */
#include "TileCache.h"

#include <algorithm>
#include <cstdlib>

void TileCache::insert(const TileKey& key, const QImage& image) {
    // Takes a replaced tile's bytes off the total first, or they would count twice.
    remove(key);
    m_tiles.insert(key, {image, ++m_clock});
    m_bytes += image.sizeInBytes();
    trim();
}

QImage TileCache::find(const TileKey& key) {
    const auto entry = m_tiles.find(key);
    if (entry == m_tiles.end()) {
        return {};
    }
    entry->used = ++m_clock;
    return entry->image;
}

void TileCache::showing(const QList<TileKey>& shown, int zoom, int zoomDistance) {
    m_shown = QSet<TileKey>(shown.cbegin(), shown.cend());
    // Works on a copy of the keys, since remove() changes the hash.
    const QList<TileKey> all = m_tiles.keys();
    for (const TileKey& key : all) {
        if (std::abs(key.z - zoom) > zoomDistance) {
            remove(key);
        }
    }
    for (const TileKey& key : shown) {
        // Called only to renew the tile's stamp.
        find(key);
    }
    trim();
}

void TileCache::remove(const TileKey& key) {
    const auto entry = m_tiles.find(key);
    if (entry != m_tiles.end()) {
        m_bytes -= entry->image.sizeInBytes();
        m_tiles.erase(entry);
    }
}

// Shown tiles are spared, so the total can stay above the bound.
void TileCache::trim() {
    if (m_bytes <= m_maxBytes) {
        return;
    }
    QList<std::pair<quint64, TileKey>> byAge;
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it) {
        if (!m_shown.contains(it.key())) {
            byAge.append({it->used, it.key()});
        }
    }
    std::sort(byAge.begin(), byAge.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [used, key] : byAge) {
        if (m_bytes <= m_maxBytes) {
            break;
        }
        remove(key);
    }
}
