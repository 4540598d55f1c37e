/*
 * Decodes shipped pictures on request or ahead of time. prefetch() stores a future per id,
 * requestImage() takes it out or decodes the picture itself, and dropPrefetched() discards the
 * rest. The mutex guards the map only, never a decode.
 */
#include "AssetImageProvider.h"

#include "AssetPath.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcAssetImages, "brizzolan.assets")

AssetImageProvider::AssetImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image) {}

namespace {

QImage readPicture(const QString& id, const QSize& requestedSize) {
    const QString file = AssetPath::filePath(id);
    if (file.isEmpty()) {
        qCWarning(lcAssetImages) << "not a shipped picture:" << id;
        return {};
    }
    QImageReader reader(file, QFileInfo(file).suffix().toLatin1());
    // Asking every plugin whether it knows the bytes would load them all.
    reader.setAutoDetectImageFormat(false);
    const QSize original = reader.size();
    if (original.isValid() && (requestedSize.width() > 0 || requestedSize.height() > 0)) {
        // A side not given takes the original's length, so it doesn't limit the fit: 800 by 600
        // with width 400 asked gives a box of 400 by 600 and a picture of 400 by 300.
        const QSize box(requestedSize.width() > 0 ? requestedSize.width() : original.width(),
                        requestedSize.height() > 0 ? requestedSize.height() : original.height());
        const QSize fitted = original.scaled(box, Qt::KeepAspectRatio);
        // Only a smaller size is passed on, so pictures are never enlarged.
        if (fitted.width() < original.width()) {
            reader.setScaledSize(fitted);
        }
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        qCWarning(lcAssetImages) << "cannot read" << id << reader.errorString();
    }
    return image;
}

bool scalesDown(const QSize& original, const QSize& requestedSize) {
    return (requestedSize.width() > 0 && requestedSize.width() < original.width()) ||
           (requestedSize.height() > 0 && requestedSize.height() < original.height());
}

} // namespace

// Destroying the futures still in the map waits for their decodes to end.
AssetImageProvider::~AssetImageProvider() = default;

AssetImageProvider* AssetImageProvider::install(QQmlEngine* engine) {
    auto* provider = new AssetImageProvider;
    engine->addImageProvider(QString::fromLatin1(providerId), provider);
    return provider;
}

QImage AssetImageProvider::requestImage(const QString& id, QSize* size,
                                        const QSize& requestedSize) {
    std::future<QImage> prefetched;
    {
        const QMutexLocker lock(&m_mutex);
        if (const auto found = m_prefetched.find(id); found != m_prefetched.end()) {
            // Moved out under the lock but waited for after it, so a slow decode doesn't block
            // requests for other pictures.
            prefetched = std::move(found->second);
            m_prefetched.erase(found);
        }
    }
    QImage image;
    if (prefetched.valid()) {
        image = prefetched.get();
    }
    // A prefetched picture has its full size, so a smaller request decodes again at that size; a
    // failed prefetch gets a second try here.
    if (image.isNull() || scalesDown(image.size(), requestedSize)) {
        image = readPicture(id, requestedSize);
    }
    if (size) {
        *size = image.size();
    }
    return image;
}

void AssetImageProvider::prefetch(const QString& id) {
    const QMutexLocker lock(&m_mutex);
    // One decode per id at a time in the map; once a request has taken it, the id can be
    // prefetched again.
    if (!m_prefetched.contains(id)) {
        m_prefetched.emplace(id, std::async(std::launch::async, readPicture, id, QSize()));
    }
}

void AssetImageProvider::dropPrefetched() {
    // Declared outside the locked block, so the futures are destroyed after the unlock; that waits
    // for running decodes, which would otherwise hold up requestImage().
    std::map<QString, std::future<QImage>> unused;
    {
        const QMutexLocker lock(&m_mutex);
        unused.swap(m_prefetched);
    }
}
