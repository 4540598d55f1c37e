#pragma once

#include "TileRenderer.h"
#include "WebHost.h"

#include <QCache>
#include <QString>

#include <memory>

// Map tiles of the whole world, drawn here from the built-in outlines:
//
// tiles/Z/X/Y.png  GET, image/png, Z from 0 to TileRenderer::maxZoom; 404
//                  for a tile outside the scheme
//
// Tiles are drawn on worker threads, kept in memory (bounded in bytes) and
// in the data folder's "tiles", so a restart on the same folder draws
// nothing again.
class TileEndpoint : public std::enable_shared_from_this<TileEndpoint> {
public:
    static constexpr qsizetype memoryBytes = 48 * 1024 * 1024;

    explicit TileEndpoint(const QString& folder);

    // The handlers keep this object alive as long as the host.
    void install(WebHost& host);

    // "Z/X/Y.png" to its numbers; false for anything else.
    static bool parse(const QString& name, int* z, int* x, int* y);

private:
    void serve(const QHttpServerRequest& request, const WebHost::Answer& answer);
    QString filePath(int z, int x, int y) const;

    QString m_folder;
    std::shared_ptr<const TileRenderer> m_renderer;
    QCache<QString, QByteArray> m_memory{memoryBytes};
};
