/*
 * Keeps a marker's coordinates and their projected map units in step, and passes taps to the
 * parent view.
 */
#include "MapMarker.h"

#include "TileMapView.h"
#include "WebMercator.h"

// Projects the default place at once, because setting a coordinate to 0 counts as no change and
// projects nothing.
MapMarker::MapMarker(QQuickItem* parent)
    : QQuickItem(parent)
    , m_units(WebMercator::project({})) {
    setImplicitSize(48, 48);
}

void MapMarker::setLongitude(double longitude) {
    if (m_lonLat.x() != longitude) {
        m_lonLat.setX(longitude);
        placeMoved();
    }
}

void MapMarker::setLatitude(double latitude) {
    if (m_lonLat.y() != latitude) {
        m_lonLat.setY(latitude);
        placeMoved();
    }
}

void MapMarker::placeMoved() {
    m_units = WebMercator::project(m_lonLat);
    emit placeChanged();
}

void MapMarker::tap() {
    if (auto* view = qobject_cast<TileMapView*>(parentItem())) {
        emit view->markerTapped(m_markerId, m_markerData);
    }
}
