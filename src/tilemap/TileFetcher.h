#pragma once

#include "TileKey.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>
#include <QString>

class QNetworkDiskCache;
class QNetworkReply;

// Loads tiles over HTTP from a URL template ("http://host/{z}/{x}/{y}.png"),
// a few at a time, through a disk cache bounded in bytes. Each request
// names the app in its User-Agent, as tile servers ask. A tile that fails
// or is not an image is reported once and not asked for again.
class TileFetcher : public QObject {
    Q_OBJECT

public:
    static constexpr int maxRequests = 6;
    static constexpr qint64 defaultDiskBytes = 64 * 1024 * 1024;
    static constexpr qint64 maxTileBytes = 1024 * 1024;

    explicit TileFetcher(QObject* parent = nullptr);

    void setUrlTemplate(const QString& urlTemplate);
    void setUserAgent(const QByteArray& userAgent) { m_userAgent = userAgent; }
    // An empty folder keeps no disk cache.
    void setDiskCache(const QString& folder, qint64 maxBytes = defaultDiskBytes);

    // The tiles wanted now, most wanted first: those not loading yet join
    // the queue, queued ones no longer wanted leave it, and loading ones no
    // longer wanted are aborted.
    void want(const QList<TileKey>& keys);
    int loading() const { return int(m_loading.size()); }
    int queued() const { return int(m_queue.size()); }

signals:
    void tileLoaded(const TileKey& key, const QImage& image);
    void tileFailed(const TileKey& key);

private:
    void startNext();
    void onFinished(QNetworkReply* reply, const TileKey& key);

    QNetworkAccessManager m_network;
    QNetworkDiskCache* m_diskCache = nullptr;
    QString m_urlTemplate;
    QByteArray m_userAgent;
    QList<TileKey> m_queue;
    QHash<TileKey, QNetworkReply*> m_loading;
    QSet<TileKey> m_failed;
};
