/*
 * Draws one picture borrowed from a TextureCache, optionally over a matte colour. Changing the
 * cache or the source runs the same sequence: giveBack() returns the held picture, the member is
 * replaced, then take() acquires the new one, notifies and asks for a repaint. paint() only reads
 * the image that take() left in m_image.
 */
#include "CachedImage.h"

#include "TextureCache.h"

#include <QPainter>

CachedImage::CachedImage(QQuickItem* parent)
    : QQuickPaintedItem(parent) {}

CachedImage::~CachedImage() {
    giveBack();
}

void CachedImage::setCache(TextureCache* cache) {
    if (cache == m_cache) {
        return;
    }
    // Before m_cache changes: the held path must be released to the cache it was acquired from.
    giveBack();
    m_cache = cache;
    take();
    emit cacheChanged();
}

void CachedImage::setSource(const QString& source) {
    if (source == m_source) {
        return;
    }
    giveBack();
    m_source = source;
    take();
}

void CachedImage::setFillMode(FillMode mode) {
    if (mode == m_fillMode) {
        return;
    }
    m_fillMode = mode;
    emit fillModeChanged();
    update();
}

void CachedImage::setMatte(const QColor& matte) {
    if (matte == m_matte) {
        return;
    }
    m_matte = matte;
    // Only a matte of full alpha covers every pixel of the item, so only then may blending be
    // skipped.
    setOpaquePainting(m_matte.alpha() == 255);
    emit matteChanged();
    update();
}

void CachedImage::setImageOpacity(qreal opacity) {
    if (qFuzzyCompare(opacity, m_imageOpacity)) {
        return;
    }
    m_imageOpacity = opacity;
    emit matteChanged();
    update();
}

void CachedImage::take() {
    if (m_cache && !m_source.isEmpty()) {
        m_image = m_cache->acquire(m_source);
        // Only a path that gave a picture is remembered, so an acquire that gave none is not
        // followed by a release.
        if (!m_image.isNull()) {
            m_held = m_source;
        }
    }
    emit sourceChanged();
    update();
}

void CachedImage::giveBack() {
    if (m_cache && !m_held.isEmpty()) {
        m_cache->release(m_held);
    }
    m_held.clear();
    m_image = QImage();
}

void CachedImage::paint(QPainter* painter) {
    const QRectF target = boundingRect();
    if (m_matte.alpha() > 0) {
        painter->fillRect(target, m_matte);
    }
    if (m_image.isNull() || width() <= 0 || height() <= 0) {
        return;
    }
    QSizeF size = m_image.size();
    if (m_fillMode == PreserveAspectFit) {
        size.scale(target.size(), Qt::KeepAspectRatio);
    } else if (m_fillMode == PreserveAspectCrop) {
        // A 100x50 picture in a 100x100 item becomes 200x100 here; centred, it starts at x = -50
        // and the clip cuts 50 off each side.
        size.scale(target.size(), Qt::KeepAspectRatioByExpanding);
    } else {
        size = target.size();
    }
    QRectF drawn(QPointF(), size);
    drawn.moveCenter(target.center());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipRect(target);
    painter->setOpacity(m_imageOpacity);
    painter->drawImage(drawn, m_image);
}
