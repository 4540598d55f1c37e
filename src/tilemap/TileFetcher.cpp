/*
 * Turns the list of wanted tiles into at most maxRequests downloads at once, with the rest waiting
 * in m_queue. want() replaces the queue, startNext() fills free slots, and onFinished() reports a
 * tile and calls startNext() again.
 */
#include "TileFetcher.h"

#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>

TileFetcher::TileFetcher(QObject* parent)
    : QObject(parent) {
    // In milliseconds: a transfer silent for 20 seconds is aborted and ends as a failed tile.
    m_network.setTransferTimeout(20000);
}

void TileFetcher::setUrlTemplate(const QString& urlTemplate) {
    m_urlTemplate = urlTemplate;
    // Failures belong to the old template, so its tiles may be tried again under the new one.
    m_failed.clear();
}

void TileFetcher::setDiskCache(const QString& folder, qint64 maxBytes) {
    if (folder.isEmpty()) {
        // The manager owns its cache and deletes the old one when another, or none, is set.
        m_network.setCache(nullptr);
        m_diskCache = nullptr;
        return;
    }
    m_diskCache = new QNetworkDiskCache(&m_network);
    m_diskCache->setCacheDirectory(folder);
    m_diskCache->setMaximumCacheSize(maxBytes);
    m_network.setCache(m_diskCache);
}

void TileFetcher::want(const QList<TileKey>& keys) {
    const QSet<TileKey> wanted(keys.cbegin(), keys.cend());
    for (auto it = m_loading.begin(); it != m_loading.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        QNetworkReply* reply = it.value();
        it = m_loading.erase(it);
        // Must precede abort(), which emits finished at once: onFinished() would then mark an
        // unwanted tile as failed and change m_loading during this loop.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_queue.clear();
    for (const TileKey& key : keys) {
        if (!m_loading.contains(key) && !m_failed.contains(key)) {
            m_queue.append(key);
        }
    }
    startNext();
}

void TileFetcher::startNext() {
    // With 6 loading and 10 queued, nothing starts until a slot is free.
    while (m_loading.size() < maxRequests && !m_queue.isEmpty() && !m_urlTemplate.isEmpty()) {
        const TileKey key = m_queue.takeFirst();
        QNetworkRequest request{QUrl(key.url(m_urlTemplate))};
        request.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
        // A tile once fetched is used as it is: tiles change rarely.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::PreferCache);
        QNetworkReply* reply = m_network.get(request);
        m_loading.insert(key, reply);
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            if (received > maxTileBytes) {
                // Aborting ends in onFinished() with an error, so an oversized tile counts as
                // failed.
                reply->abort();
            }
        });
        connect(reply, &QNetworkReply::finished, this,
                [this, reply, key] { onFinished(reply, key); });
    }
}

void TileFetcher::onFinished(QNetworkReply* reply, const TileKey& key) {
    reply->deleteLater();
    m_loading.remove(key);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QImage image;
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        image = QImage::fromData(reply->readAll());
    }
    // Null covers both a failed request and data that does not decode.
    if (image.isNull()) {
        // The square stays empty for the rest of this view's life.
        m_failed.insert(key);
        emit tileFailed(key);
    } else {
        emit tileLoaded(key, image.convertToFormat(QImage::Format_RGB32));
    }
    startNext();
}
