#pragma once

#include "TileCache.h"
#include "TileFetcher.h"
#include "TileGrid.h"

#include <QPointer>
#include <QQuickItem>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

class MapMarker;

// A slippy map for Qt Quick: Web Mercator tiles from a URL template, drawn
// from the zoom level nearest the view's scale and stretched between
// levels, with MapMarker children pinned to places. One finger (or the
// mouse) pans, two fingers (or the wheel) zoom within the scale limits;
// there is no rotation. Tiles of levels more than releaseZoomDistance away
// from the view's are released from memory.
//
// The scale is screen units per map unit, with the whole world 2^27 map
// units wide (see WebMercator).
class TileMapView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString tileUrlTemplate READ tileUrlTemplate WRITE setTileUrlTemplate NOTIFY
                   tileSourceChanged)
    Q_PROPERTY(QString userAgent READ userAgent WRITE setUserAgent NOTIFY tileSourceChanged)
    // Where fetched tiles are kept between runs; empty keeps none.
    Q_PROPERTY(
        QString cacheDirectory READ cacheDirectory WRITE setCacheDirectory NOTIFY tileSourceChanged)
    Q_PROPERTY(double minimumScale MEMBER m_minimumScale NOTIFY limitsChanged)
    Q_PROPERTY(double maximumScale MEMBER m_maximumScale NOTIFY limitsChanged)
    Q_PROPERTY(int maximumTileZoom MEMBER m_maximumTileZoom NOTIFY limitsChanged)
    Q_PROPERTY(int releaseZoomDistance MEMBER m_releaseZoomDistance NOTIFY limitsChanged)
    Q_PROPERTY(double mapScale READ mapScale WRITE setMapScale NOTIFY viewChanged)
    Q_PROPERTY(double centerLongitude READ centerLongitude NOTIFY viewChanged)
    Q_PROPERTY(double centerLatitude READ centerLatitude NOTIFY viewChanged)
    Q_PROPERTY(bool gliding READ isGliding NOTIFY glidingChanged)
    // Of the tiles the view shows now: how many are at hand, how many on the way.
    Q_PROPERTY(int loadedTiles READ loadedTiles NOTIFY tilesChanged)
    Q_PROPERTY(int loadingTiles READ loadingTiles NOTIFY tilesChanged)

public:
    explicit TileMapView(QQuickItem* parent = nullptr);

    QString tileUrlTemplate() const { return m_tileUrlTemplate; }
    void setTileUrlTemplate(const QString& urlTemplate);
    QString userAgent() const { return m_userAgent; }
    void setUserAgent(const QString& userAgent);
    QString cacheDirectory() const { return m_cacheDirectory; }
    void setCacheDirectory(const QString& folder);

    double mapScale() const { return m_viewport.scale; }
    void setMapScale(double scale);
    double centerLongitude() const;
    double centerLatitude() const;
    bool isGliding() const;
    int loadedTiles() const;
    int loadingTiles() const { return m_fetcher.loading() + m_fetcher.queued(); }

    Q_INVOKABLE void setCenter(double longitude, double latitude);
    // An animated move and zoom to the place and scale.
    Q_INVOKABLE void glideTo(double longitude, double latitude, double scale, double seconds);
    // What the gestures do, by screen units from the view's top left.
    Q_INVOKABLE void panBy(QPointF delta);
    Q_INVOKABLE void zoomAbout(QPointF point, double factor);

    const MapViewport& viewport() const { return m_viewport; }
    int tileZoom() const { return m_zoom; }
    const QList<TileKey>& shownTiles() const { return m_shown; }
    const TileCache& tileCache() const { return m_cache; }
    const TileFetcher& tileFetcher() const { return m_fetcher; }

signals:
    void tileSourceChanged();
    void limitsChanged();
    void viewChanged();
    void glidingChanged();
    void tilesChanged();
    // A marker reported a tap (MapMarker::tap).
    void markerTapped(const QString& markerId, const QVariant& markerData);

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void updatePolish() override;
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void touchEvent(QTouchEvent* event) override;

private:
    struct GlideEnds {
        QPointF fromCenter;
        QPointF toCenter;
        double fromZoom = 0;
        double toZoom = 0;
    };

    void setView(QPointF center, double scale);
    void clamp();
    void viewMoved();
    void onTileLoaded(const TileKey& key, const QImage& image);
    void onGlideStep(double progress);

    QString m_tileUrlTemplate;
    QString m_userAgent;
    QString m_cacheDirectory;
    double m_minimumScale = 1.0 / 150000;
    double m_maximumScale = 0.01;
    int m_maximumTileZoom = 19;
    int m_releaseZoomDistance = 1;
    MapViewport m_viewport;
    int m_zoom = 0;
    QList<TileKey> m_shown;
    TileCache m_cache;
    TileFetcher m_fetcher;
    QList<QPointer<MapMarker>> m_markers;
    QVariantAnimation m_glide;
    GlideEnds m_glideEnds;
    bool m_complete = false;
    bool m_panning = false;
    QPointF m_lastPoint;
    double m_lastDistance = 0;
};
