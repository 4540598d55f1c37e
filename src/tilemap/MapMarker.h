#pragma once

#include <QPointF>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class TileMapView;

// Something pinned to a place of a TileMapView, as one of its children:
// the view keeps the middle of its bottom edge on the place, and its size
// on the screen stays the same at every zoom. Later markers lie above
// earlier ones. What it looks like is up to its own children.
class MapMarker : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString markerId MEMBER m_markerId NOTIFY markerIdChanged)
    // Required: a delegate takes them from its model's roles of these names.
    Q_PROPERTY(double longitude READ longitude WRITE setLongitude NOTIFY placeChanged REQUIRED)
    Q_PROPERTY(double latitude READ latitude WRITE setLatitude NOTIFY placeChanged REQUIRED)
    // Whatever the marker stands for, handed back when it is tapped.
    Q_PROPERTY(QVariant markerData MEMBER m_markerData NOTIFY markerDataChanged)

public:
    explicit MapMarker(QQuickItem* parent = nullptr);

    double longitude() const { return m_lonLat.x(); }
    double latitude() const { return m_lonLat.y(); }
    void setLongitude(double longitude);
    void setLatitude(double latitude);
    // The place in map units.
    QPointF units() const { return m_units; }
    QVariant markerData() const { return m_markerData; }

    // A touch ended on the marker: the view it stands on tells its listeners.
    Q_INVOKABLE void tap();

signals:
    void markerIdChanged();
    void placeChanged();
    void markerDataChanged();

private:
    void placeMoved();

    QString m_markerId;
    QPointF m_lonLat;
    QPointF m_units;
    QVariant m_markerData;
};
