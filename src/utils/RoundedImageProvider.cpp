/*
 * Turns an image id into a colour and returns the box tinted with it, building each colour's image
 * on its first request and serving it from the cache afterwards. An id that is no colour is logged
 * and gets the default one.
 */
#include "RoundedImageProvider.h"

#include "RoundedRect.h"

#include <QLoggingCategory>
#include <QMutexLocker>
#include <QQmlEngine>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcRounded, "brizzolan.rounded")

namespace {
quint32 colorFromId(const QString& id) {
    if (id.isEmpty()) {
        return RoundedRect::defaultColor;
    }
    static const QRegularExpression hex(QStringLiteral("^#?([0-9A-Fa-f]{6})$"));
    const QRegularExpressionMatch match = hex.match(id);
    if (!match.hasMatch()) {
        qCWarning(lcRounded) << "not a colour:" << id;
        return RoundedRect::defaultColor;
    }
    // "00ff00" and "#00FF00" both give 65280, so they share one cache entry.
    return match.captured(1).toUInt(nullptr, 16);
}
} // namespace

RoundedImageProvider::RoundedImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image) {}

void RoundedImageProvider::install(QQmlEngine* engine) {
    engine->addImageProvider(QString::fromLatin1(providerId), new RoundedImageProvider);
}

// The size request is ignored on purpose: the picture is stretched by its
// grid, never scaled as a whole.
QImage RoundedImageProvider::requestImage(const QString& id, QSize* size, const QSize&) {
    const quint32 color = colorFromId(id);
    // Qt may request images from several threads; the lock covers lookup, insertion and the copy
    // returned, which shares its pixels with the cached image.
    QMutexLocker lock(&m_mutex);
    auto it = m_cache.find(color);
    if (it == m_cache.end()) {
        it = m_cache.insert(color, RoundedRect::createRoundedRect(color));
    }
    if (size) {
        *size = it->size();
    }
    return *it;
}
