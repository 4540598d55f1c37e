/*
 * Keeps pictures by path with a count of the controls showing each one. A path is listed in
 * m_unshown exactly while its count is zero, so shownCount() can subtract the two sizes.
 */
#include "TextureCache.h"

#include "AssetPath.h"

TextureCache::TextureCache(int limit, QObject* parent)
    : QObject(parent)
    , m_limit(limit) {}

QImage TextureCache::acquire(const QString& path) {
    auto it = m_entries.find(path);
    if (it == m_entries.end()) {
        const QString file = AssetPath::filePath(path);
        QImage image = file.isEmpty() ? QImage() : QImage(file);
        // A failed read is not stored, so the next acquire() of this path tries the file again.
        if (image.isNull()) {
            return {};
        }
        ++m_loads;
        it = m_entries.insert(path, Entry{std::move(image), 0});
    } else if (it->shownBy == 0) {
        m_unshown.removeOne(path);
    }
    ++it->shownBy;
    return it->image;
}

void TextureCache::release(const QString& path) {
    const auto it = m_entries.find(path);
    if (it == m_entries.end() || it->shownBy == 0) {
        return;
    }
    if (--it->shownBy > 0) {
        return;
    }
    m_unshown.append(path);
    // With a limit of 2, a third unshown picture drops the one released first.
    while (m_unshown.size() > m_limit) {
        m_entries.remove(m_unshown.takeFirst());
    }
}

int TextureCache::shownCount() const {
    return int(m_entries.size() - m_unshown.size());
}
