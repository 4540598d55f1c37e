#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class TextureCache;

// A picture drawn from the shared TextureCache: it holds its picture as
// shown while it exists and gives it back when it goes or changes source.
class CachedImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("TextureCache.h")
    Q_PROPERTY(TextureCache* cache READ cache WRITE setCache NOTIFY cacheChanged)
    // An asset path ("assets/flags/it.png"); empty shows nothing.
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY sourceChanged)
    // A picture seen through at imageOpacity over an opaque matte is drawn
    // as one opaque picture: frames then copy it instead of blending it
    // over what lies below. A transparent matte (the default) leaves the
    // picture's own transparency.
    Q_PROPERTY(QColor matte READ matte WRITE setMatte NOTIFY matteChanged)
    Q_PROPERTY(qreal imageOpacity READ imageOpacity WRITE setImageOpacity NOTIFY matteChanged)

public:
    enum FillMode { Stretch, PreserveAspectFit, PreserveAspectCrop };
    Q_ENUM(FillMode)

    explicit CachedImage(QQuickItem* parent = nullptr);
    ~CachedImage() override;

    TextureCache* cache() const { return m_cache; }
    void setCache(TextureCache* cache);
    QString source() const { return m_source; }
    void setSource(const QString& source);
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);
    bool ready() const { return !m_image.isNull(); }
    QColor matte() const { return m_matte; }
    void setMatte(const QColor& matte);
    qreal imageOpacity() const { return m_imageOpacity; }
    void setImageOpacity(qreal opacity);

    void paint(QPainter* painter) override;

signals:
    void cacheChanged();
    void sourceChanged();
    void fillModeChanged();
    void matteChanged();

private:
    void take();
    void giveBack();

    QPointer<TextureCache> m_cache;
    QString m_source;
    QString m_held; // the path acquired from m_cache, if any
    QImage m_image;
    FillMode m_fillMode = Stretch;
    QColor m_matte = Qt::transparent;
    qreal m_imageOpacity = 1;
};
