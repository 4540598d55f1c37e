/*
 * A map item that keeps its tiles, markers and picture in step with one viewport. Gestures, glide
 * steps and setters move the view through setView(), which clamps it and has viewMoved() choose
 * the tiles, tell the cache about them and ask the fetcher for the missing ones. A tile that
 * arrives goes into the cache and brings a repaint. updatePolish() places the markers, and
 * updatePaintNode() turns cached tiles into scene graph nodes. Clamping and tile work wait until
 * componentComplete() has set m_complete, when the item has its initial properties.
 */
#include "TileMapView.h"

#include "MapMarker.h"
#include "WebMercator.h"

#include <QEasingCurve>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGNode>
#include <QSGTexture>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
// The scene graph's side of the tiles: one image node per square drawn and
// one texture per tile, made when the tile first shows and dropped once
// the memory cache has let it go.
class TileLayerNode : public QSGNode {
public:
    // Holds the textures for the nodes, which only point at them; an entry may go only when no
    // node uses it.
    QHash<TileKey, std::shared_ptr<QSGTexture>> textures;
    // The child nodes in paint order. They are reused by position, so a node may show a different
    // tile in the next frame.
    QList<QSGImageNode*> squares;
};

// A tile's picture and where it goes. The source counts 256 to a tile's side whatever the size of
// its image; updatePaintNode() converts it to texture pixels.
struct Square {
    TileKey key;
    QRectF target;
    QRectF source; // in the tile's own pixels
};

// Edges rounded to whole screen units, the same for two tiles that meet,
// so that no seam shows between them.
QRectF snapped(const QRectF& r) {
    // The edges are rounded, not the width: tiles at 0 to 100.4 and 100.4 to 200.8 become 0 to 100
    // and 100 to 201, still touching.
    const double left = std::round(r.left());
    const double top = std::round(r.top());
    return QRectF(left, top, std::round(r.right()) - left, std::round(r.bottom()) - top);
}
} // namespace

TileMapView::TileMapView(QQuickItem* parent)
    : QQuickItem(parent) {
    // Without this flag Qt Quick would not call updatePaintNode().
    setFlag(ItemHasContents);
    setClip(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);
    m_viewport.scale = 1.0 / 60000;
    m_viewport.center = QPointF(WebMercator::worldUnits / 2, WebMercator::worldUnits / 2);
    connect(&m_fetcher, &TileFetcher::tileLoaded, this, &TileMapView::onTileLoaded);
    // A failed tile changes nothing on the screen, so the counts are announced without a repaint.
    connect(&m_fetcher, &TileFetcher::tileFailed, this, &TileMapView::tilesChanged);
    // The animation only runs a progress from 0 to 1; onGlideStep() turns it into a centre and a
    // scale.
    m_glide.setStartValue(0.0);
    m_glide.setEndValue(1.0);
    m_glide.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_glide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { onGlideStep(value.toDouble()); });
    connect(&m_glide, &QVariantAnimation::stateChanged, this, &TileMapView::glidingChanged);
}

void TileMapView::setTileUrlTemplate(const QString& urlTemplate) {
    if (m_tileUrlTemplate == urlTemplate) {
        return;
    }
    m_tileUrlTemplate = urlTemplate;
    // The fetcher needs the new template before viewMoved() asks it for tiles.
    m_fetcher.setUrlTemplate(urlTemplate);
    emit tileSourceChanged();
    viewMoved();
}

void TileMapView::setUserAgent(const QString& userAgent) {
    if (m_userAgent != userAgent) {
        m_userAgent = userAgent;
        m_fetcher.setUserAgent(userAgent.toUtf8());
        emit tileSourceChanged();
    }
}

void TileMapView::setCacheDirectory(const QString& folder) {
    if (m_cacheDirectory != folder) {
        m_cacheDirectory = folder;
        m_fetcher.setDiskCache(folder);
        emit tileSourceChanged();
    }
}

void TileMapView::setMapScale(double scale) {
    setView(m_viewport.center, scale);
}

double TileMapView::centerLongitude() const {
    return WebMercator::unproject(m_viewport.center).x();
}

double TileMapView::centerLatitude() const {
    return WebMercator::unproject(m_viewport.center).y();
}

bool TileMapView::isGliding() const {
    return m_glide.state() == QAbstractAnimation::Running;
}

int TileMapView::loadedTiles() const {
    return int(std::count_if(m_shown.cbegin(), m_shown.cend(),
                             [this](const TileKey& key) { return m_cache.contains(key); }));
}

void TileMapView::setCenter(double longitude, double latitude) {
    // A glide left running would overwrite the new centre at its next step.
    m_glide.stop();
    setView(WebMercator::project({longitude, latitude}), m_viewport.scale);
}

void TileMapView::glideTo(double longitude, double latitude, double scale, double seconds) {
    m_glide.stop();
    // Zoom is kept as log2 of the scale so that equal steps change the size by equal factors:
    // halfway from 1/1024 to 1/256 is 1/512. The target scale is clamped now, so the zoom doesn't
    // reach a limit early and stand still for the rest of the glide.
    m_glideEnds = {m_viewport.center, WebMercator::project({longitude, latitude}),
                   std::log2(m_viewport.scale),
                   std::log2(std::clamp(scale, m_minimumScale, m_maximumScale))};
    // Zero or negative seconds become 1 ms, since Qt refuses a negative duration.
    m_glide.setDuration(std::max(1, int(seconds * 1000)));
    m_glide.start();
}

void TileMapView::onGlideStep(double progress) {
    const GlideEnds& e = m_glideEnds;
    setView(e.fromCenter + (e.toCenter - e.fromCenter) * progress,
            std::exp2(e.fromZoom + (e.toZoom - e.fromZoom) * progress));
}

// The centre moves against the drag: 100 screen units to the right at scale 0.01 move it 10000 map
// units west.
void TileMapView::panBy(QPointF delta) {
    setView(m_viewport.center - delta / m_viewport.scale, m_viewport.scale);
}

// Solves for the centre that keeps the same map place under the point. With the point 100 right of
// the middle and the scale doubled from 0.001, the place is 100000 units from the old centre and
// must be 50000 from the new one, so the centre moves 50000 east.
void TileMapView::zoomAbout(QPointF point, double factor) {
    const QPointF under = m_viewport.toUnits(point);
    // Clamped before the centre is derived from it; left to clamp(), the centre would fit a scale
    // not used, and the map would slide at the zoom limits.
    const double scale = std::clamp(m_viewport.scale * factor, m_minimumScale, m_maximumScale);
    const QPointF fromCenter = point - QPointF(width() / 2, height() / 2);
    setView(under - fromCenter / scale, scale);
}

void TileMapView::setView(QPointF center, double scale) {
    const MapViewport before = m_viewport;
    m_viewport.center = center;
    m_viewport.scale = scale;
    clamp();
    // Compared after clamping, so dragging against the world's edge costs no tile work and sends
    // no signal. The tiles are brought up to date before viewChanged() lets others look.
    if (m_viewport.center != before.center || m_viewport.scale != before.scale) {
        viewMoved();
        emit viewChanged();
    }
}

void TileMapView::clamp() {
    if (!m_complete) {
        return;
    }
    // The scale comes first because the centre's range depends on it.
    m_viewport.scale = std::clamp(m_viewport.scale, m_minimumScale, m_maximumScale);
    // The world stays on the screen: no empty space beyond its edges
    // unless the whole world is smaller than the view.
    const auto axis = [this](double center, double side) {
        // Half the view in map units: 800 screen units at scale 1/60000 give 24000000, so the
        // centre may lie from there to 110217728.
        const double half = side / 2 / m_viewport.scale;
        if (2 * half >= WebMercator::worldUnits) {
            return WebMercator::worldUnits / 2;
        }
        return std::clamp(center, half, WebMercator::worldUnits - half);
    };
    m_viewport.center =
        QPointF(axis(m_viewport.center.x(), width()), axis(m_viewport.center.y(), height()));
}

void TileMapView::viewMoved() {
    if (!m_complete) {
        return;
    }
    // toUnits() and toScreen() work from this copy of the size, so it is renewed before the tiles
    // are chosen.
    m_viewport.size = size();
    m_zoom = TileGrid::zoomFor(m_viewport.scale, m_maximumTileZoom);
    m_shown = TileGrid::visibleTiles(m_viewport, m_maximumTileZoom);
    m_cache.showing(m_shown, m_zoom, m_releaseZoomDistance);
    // The middle of the view first: that is where the eye is.
    QList<TileKey> missing;
    for (const TileKey& key : std::as_const(m_shown)) {
        if (!m_cache.contains(key)) {
            missing.append(key);
        }
    }
    const QPointF middle(width() / 2, height() / 2);
    const auto distance = [&](const TileKey& key) {
        const QPointF d = TileGrid::screenRect(key, m_viewport).center() - middle;
        // The squared distance sorts the same way and saves the root.
        return d.x() * d.x() + d.y() * d.y();
    };
    // Stable, so tiles equally far from the middle keep their row by row order.
    std::stable_sort(missing.begin(), missing.end(),
                     [&](const TileKey& a, const TileKey& b) { return distance(a) < distance(b); });
    // The fetcher gets the whole list of missing tiles each time, even when it is empty, not just
    // the new ones.
    m_fetcher.want(missing);
    // polish() leads to updatePolish() for the markers, update() to updatePaintNode() for the
    // tiles.
    polish();
    update();
    emit tilesChanged();
}

void TileMapView::onTileLoaded(const TileKey& key, const QImage& image) {
    m_cache.insert(key, image);
    // No polish() here: a new tile moves no marker.
    update();
    emit tilesChanged();
}

void TileMapView::componentComplete() {
    QQuickItem::componentComplete();
    // Set before the two calls below, which return at once without it.
    m_complete = true;
    clamp();
    viewMoved();
}

void TileMapView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Doesn't go through setView(), which compares only centre and scale and would miss a new
    // size. The clamp is needed because a larger view can reach past the world's edge.
    if (newGeometry.size() != oldGeometry.size()) {
        clamp();
        viewMoved();
        emit viewChanged();
    }
}

void TileMapView::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    // ItemChangeData is a union, and its item is the child only for these two changes, so it
    // mustn't be read before this test.
    if (change != ItemChildAddedChange && change != ItemChildRemovedChange) {
        return;
    }
    auto* marker = qobject_cast<MapMarker*>(value.item);
    if (!marker) {
        return;
    }
    if (change == ItemChildAddedChange) {
        m_markers.append(marker);
        connect(marker, &MapMarker::placeChanged, this, &QQuickItem::polish);
        connect(marker, &QQuickItem::widthChanged, this, &QQuickItem::polish);
        connect(marker, &QQuickItem::heightChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange) {
        m_markers.removeAll(marker);
        // Drops the connections made above, so a marker moved to another parent no longer triggers
        // this item's polish.
        marker->disconnect(this);
    }
}

void TileMapView::updatePolish() {
    for (const QPointer<MapMarker>& marker : std::as_const(m_markers)) {
        // A marker under destruction no longer casts to MapMarker in itemChange(), so its entry
        // stays in the list and turns null.
        if (!marker) {
            continue;
        }
        const QPointF place = m_viewport.toScreen(marker->units());
        // The middle of the marker's bottom edge sits on the place: a 40 by 50 marker for (200,
        // 300) goes to (180, 250).
        marker->setPosition({place.x() - marker->width() / 2, place.y() - marker->height()});
    }
}

// Qt calls this with the GUI thread held when rendering has its own thread, so the members can be
// read without a lock. oldNode is the layer returned last time, or null when there is none.
QSGNode* TileMapView::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    auto* layer = static_cast<TileLayerNode*>(oldNode);
    if (!layer) {
        layer = new TileLayerNode;
    }

    // A tile still loading shows its parent stretched, or its children,
    // when those are at hand; the tiles themselves lie on top.
    QList<Square> below;
    QList<Square> above;
    const QRectF whole(0, 0, WebMercator::tileUnits, WebMercator::tileUnits);
    for (const TileKey& key : std::as_const(m_shown)) {
        const QRectF target = TileGrid::screenRect(key, m_viewport);
        if (m_cache.contains(key)) {
            above.append({key, target, whole});
            continue;
        }
        const TileKey parent = key.parent();
        // Level 0 has no parent. For others the low bits of x and y pick the quarter: tile x 5, y
        // 2 lies in parent x 2, y 1, at source (128, 0).
        if (key.z > 0 && m_cache.contains(parent)) {
            const double half = WebMercator::tileUnits / 2.0;
            below.append(
                {parent, target, QRectF((key.x & 1) * half, (key.y & 1) * half, half, half)});
            continue;
        }
        for (int child = 0; child < 4; ++child) {
            // Bit 0 of child is the column and bit 1 the row, so child 2 is the lower left.
            // Children not in the cache are left out, the others still drawn.
            const TileKey sub{key.z + 1, key.x * 2 + (child & 1), key.y * 2 + (child >> 1)};
            if (m_cache.contains(sub)) {
                below.append({sub, TileGrid::screenRect(sub, m_viewport), whole});
            }
        }
    }
    const QList<Square> squares = below + above;

    // Surplus nodes go before any texture is released, so none is left pointing at a freed one.
    while (layer->squares.size() > squares.size()) {
        QSGImageNode* spare = layer->squares.takeLast();
        layer->removeChildNode(spare);
        delete spare;
    }
    for (qsizetype i = 0; i < squares.size(); ++i) {
        const Square& square = squares.at(i);
        // Makes an empty entry for a tile's first showing. Squares that borrow the same parent
        // share its one texture.
        std::shared_ptr<QSGTexture>& texture = layer->textures[square.key];
        if (!texture) {
            texture.reset(window()->createTextureFromImage(m_cache.peek(square.key)));
        }
        // A node joins the tree only with its texture: the renderer looks
        // at it the moment it is added.
        const bool fresh = i >= layer->squares.size();
        QSGImageNode* node = fresh ? window()->createImageNode() : layer->squares.at(i);
        if (fresh) {
            node->setFiltering(QSGTexture::Linear);
            // The layer's map owns the texture and several nodes may use it; a node that owned it
            // would delete it under the others.
            node->setOwnsTexture(false);
        }
        // Set on reused nodes too, since the node at this position may have shown another tile
        // before.
        node->setTexture(texture.get());
        // Each square is cut to the view here rather than left to a clip
        // node: the software renderer does not always apply one to nodes
        // added later.
        const QRectF target = snapped(square.target);
        const QRectF shown = target.intersected(boundingRect());
        const QSizeF pixels = texture->textureSize();
        // Texture pixels per screen unit. A whole tile with a 512 pixel texture drawn 512 wide
        // gives 256 / 512 * 512 / 256 = 1; if the view cuts 100 units off its left, the source
        // starts at pixel 100.
        const double toPixelsX =
            square.source.width() / target.width() * pixels.width() / WebMercator::tileUnits;
        const double toPixelsY =
            square.source.height() / target.height() * pixels.height() / WebMercator::tileUnits;
        node->setRect(shown);
        node->setSourceRect(QRectF(square.source.x() * pixels.width() / WebMercator::tileUnits +
                                       (shown.x() - target.x()) * toPixelsX,
                                   square.source.y() * pixels.height() / WebMercator::tileUnits +
                                       (shown.y() - target.y()) * toPixelsY,
                                   shown.width() * toPixelsX, shown.height() * toPixelsY));
        // Appended to both the tree and the list, which keeps their orders the same for the next
        // frame.
        if (fresh) {
            layer->appendChildNode(node);
            layer->squares.append(node);
        }
    }
    // Textures of tiles the cache has released go with them, once no node
    // points at them any more.
    for (auto it = layer->textures.begin(); it != layer->textures.end();) {
        // Textures of cached tiles stay even when not shown, so panning back needs no new ones.
        it = m_cache.contains(it.key()) ? std::next(it) : layer->textures.erase(it);
    }
    return layer;
}

void TileMapView::mousePressEvent(QMouseEvent* event) {
    m_glide.stop();
    m_panning = true;
    // Each move is measured from the last point, so it is set here before the first move arrives.
    m_lastPoint = event->position();
    event->accept();
}

void TileMapView::mouseMoveEvent(QMouseEvent* event) {
    if (m_panning) {
        panBy(event->position() - m_lastPoint);
        m_lastPoint = event->position();
    }
}

void TileMapView::mouseReleaseEvent(QMouseEvent*) {
    m_panning = false;
}

// A notch of 120 gives the factor 2^0.5, about 1.41, and a notch back its inverse, so the two
// cancel out.
void TileMapView::wheelEvent(QWheelEvent* event) {
    m_glide.stop();
    // One notch of a common wheel is half a zoom level.
    zoomAbout(event->position(), std::exp2(event->angleDelta().y() / 240.0));
    event->accept();
}

void TileMapView::touchEvent(QTouchEvent* event) {
    m_glide.stop();
    QList<QPointF> held;
    bool pointsChanged = false;
    for (const QEventPoint& point : event->points()) {
        if (point.state() != QEventPoint::Released) {
            held.append(point.position());
        }
        // When a finger lands or lifts, the middle jumps without any movement: a second finger at
        // x 300 beside one at x 100 shifts it to 200. Such an event only sets the new starting
        // values below.
        pointsChanged = pointsChanged || point.state() == QEventPoint::Pressed ||
                        point.state() == QEventPoint::Released;
    }
    if (held.isEmpty()) {
        m_lastDistance = 0;
        event->accept();
        return;
    }
    // One finger pans; two pan by their middle and zoom by their spread.
    const QPointF middle = held.size() == 1 ? held.at(0) : (held.at(0) + held.at(1)) / 2;
    const QPointF spread = held.size() == 1 ? QPointF() : held.at(1) - held.at(0);
    const double distance = std::hypot(spread.x(), spread.y());
    if (!pointsChanged) {
        // Panning first brings the place from under the old middle to the new one, and the zoom
        // then holds it there.
        panBy(middle - m_lastPoint);
        // Both distances must be above zero: the last one is the divisor, and a zero factor would
        // throw the zoom to its lower limit.
        if (held.size() > 1 && m_lastDistance > 0 && distance > 0) {
            zoomAbout(middle, distance / m_lastDistance);
        }
    }
    m_lastPoint = middle;
    m_lastDistance = distance;
    event->accept();
}
