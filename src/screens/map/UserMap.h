#pragma once

#include "GpsService.h"
#include "MapPinModel.h"
#include "PanelScreen.h"
#include "PicturePopup.h"

#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

struct WebAnswer;

// The map of recently located users: a pin for each entry the web host
// lists, the user's picture on a pin's tap. On opening it asks for the
// location permission, takes one position, glides there and, for a
// signed-in user, reports that position to the web host.
class UserMap : public PanelScreen {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool mapShown READ isMapShown NOTIFY mapShownChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool errorButtonShown READ isErrorButtonShown NOTIFY permissionChanged)
    Q_PROPERTY(double mapOpacity READ mapOpacity NOTIFY permissionChanged)
    Q_PROPERTY(MapPinModel* markers READ markers CONSTANT)
    Q_PROPERTY(PicturePopup* popup READ popup CONSTANT)
    // These follow `main`, which the view may give after reading them.
    // Where the map starts: the last position this run knows.
    Q_PROPERTY(double startLongitude READ startLongitude NOTIFY mainChanged)
    Q_PROPERTY(double startLatitude READ startLatitude NOTIFY mainChanged)
    Q_PROPERTY(double initialScale MEMBER initialScale CONSTANT)
    Q_PROPERTY(double minimumScale MEMBER minimumScale CONSTANT)
    Q_PROPERTY(double maximumScale MEMBER maximumScale CONSTANT)
    Q_PROPERTY(QString tileUrlTemplate READ tileUrlTemplate NOTIFY mainChanged)
    Q_PROPERTY(QString tileCacheDirectory READ tileCacheDirectory NOTIFY mainChanged)
    Q_PROPERTY(QString userAgent READ userAgent CONSTANT)
    Q_PROPERTY(QString attribution READ attribution NOTIFY mainChanged)

public:
    static constexpr double initialScale = 1.0 / 60000;
    static constexpr double minimumScale = 1.0 / 150000;
    static constexpr double maximumScale = 0.01;
    static constexpr double fixScale = 1.0 / 14500;
    static constexpr double glideSeconds = 1;
    static constexpr int buildDelayMs = 200;
    static constexpr double dimmedOpacity = 0.4;
    static constexpr qint64 maxAnswerBytes = 32 * 1024 * 1024;

    explicit UserMap(QObject* parent = nullptr);
    ~UserMap() override;
    void initialize() override;

    // The permission error button.
    Q_INVOKABLE void checkPermissions();
    // A pin was tapped (the map's markerTapped).
    Q_INVOKABLE void onGeoMapMarkerTriggered(const QString& markerId, const QVariant& markerData);

    bool isMapShown() const { return m_mapShown; }
    bool isLoading() const { return m_loading; }
    bool isErrorButtonShown() const { return m_errorButtonShown; }
    double mapOpacity() const { return m_mapOpacity; }
    MapPinModel* markers() { return &m_markers; }
    PicturePopup* popup() { return &m_popup; }
    double startLongitude() const;
    double startLatitude() const;
    QString tileUrlTemplate() const;
    QString tileCacheDirectory() const;
    QString userAgent() const;
    QString attribution() const;

signals:
    void mapShownChanged();
    void loadingChanged();
    void permissionChanged();
    // The view moves its map there.
    void glideRequested(double longitude, double latitude, double scale, double seconds);

private:
    void runMaps();
    void onPermissionAnswer(const QString& status);
    void permissionGranted();
    void getMarkers();
    void onMarkers(const WebAnswer& answer);
    void startGPS();
    void onFirstAnswer(std::optional<GeoPosition> position);
    void onUpdate(GeoPosition position);
    void usePosition(GeoPosition position);
    void stopGPS();
    void sendmyLoc(GeoPosition position);
    void setLoading(bool loading);
    void setPermissionLook(bool errorButton, double opacity);

    MapPinModel m_markers;
    PicturePopup m_popup;
    QTimer m_buildDelay;
    QPointer<QNetworkReply> m_markersRequest;
    bool m_mapShown = false;
    bool m_loading = false;
    bool m_errorButtonShown = false;
    double m_mapOpacity = 1;
    bool m_asking = false;
    bool m_gpsRunning = false;
    bool m_positionTaken = false;
};
