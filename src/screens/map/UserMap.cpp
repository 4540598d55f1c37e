/*
 * Runs the user map from opening to the first position. initialize() starts a short timer,
 * runMaps() then shows the map and asks for the location permission, and a grant starts two
 * independent jobs: loading the markers and waiting for one position. The flags m_asking,
 * m_gpsRunning and m_positionTaken, together with the pending m_markersRequest, keep a step from
 * being started twice, so checkPermissions() can be called again from the error button. A refusal
 * dims the map and shows that button.
 */
#include "UserMap.h"

#include "BuildSettings.h"
#include "LocationPermission.h"
#include "Main.h"
#include "MapEntriesAnswer.h"
#include "UrlVariables.h"
#include "WebAnswer.h"
#include "WebRequest.h"

#include <QDir>
#include <QLoggingCategory>
#include <QNetworkAccessManager>

Q_LOGGING_CATEGORY(lcUserMap, "brizzolan.usermap")

UserMap::UserMap(QObject* parent)
    : PanelScreen(parent) {
    m_buildDelay.setSingleShot(true);
    m_buildDelay.setInterval(buildDelayMs);
    connect(&m_buildDelay, &QTimer::timeout, this, &UserMap::runMaps);
}

UserMap::~UserMap() {
    // Leaving before the first position: the receiver is not left running.
    stopGPS();
}

// Everything here needs `main`, so it must be set before this call; otherwise the screen stays
// without title, timer and map.
void UserMap::initialize() {
    if (!m_main) {
        return;
    }
    m_main->advertising().reloadBanner();
    setTitle(m_main->text(QStringLiteral("activeUsers")));
    m_popup.setMain(m_main);
    setLoading(true);
    m_buildDelay.start();
}

// Without `main` the map starts at longitude 21, latitude 38.
double UserMap::startLongitude() const {
    return m_main ? m_main->longitude : 21;
}

double UserMap::startLatitude() const {
    return m_main ? m_main->latitude : 38;
}

QString UserMap::tileUrlTemplate() const {
    return m_main ? m_main->settings().tileServer : QString();
}

// Empty when there is no data directory, rather than a path relative to the working directory.
QString UserMap::tileCacheDirectory() const {
    return m_main && !m_main->settings().dataDir.isEmpty()
               ? QDir(m_main->settings().dataDir).filePath(QStringLiteral("tiles"))
               : QString();
}

QString UserMap::userAgent() const {
    return QStringLiteral("Brizzolan/%1 (+%2)")
        .arg(QString::fromLatin1(BuildSettings::appVersion),
             QString::fromUtf8(BuildSettings::website));
}

QString UserMap::attribution() const {
    return m_main ? m_main->settings().tileAttribution : QString();
}

void UserMap::runMaps() {
    m_mapShown = true;
    emit mapShownChanged();
    checkPermissions();
}

// Does nothing while an earlier question is unanswered, so the answer is connected once per
// question.
void UserMap::checkPermissions() {
    if (!m_main || m_asking) {
        return;
    }
    // Hides the error button but keeps the current opacity: after a refusal the map stays dimmed
    // while the question is open.
    setPermissionLook(false, m_mapOpacity);
    LocationPermission* permission = m_main->services().locationPermission;
    if (!permission) {
        // A device without the permission has nothing to refuse.
        permissionGranted();
        return;
    }
    const QString status = permission->status();
    // A stored refusal is asked again as well, which is what makes the error button a retry.
    if (status == QLatin1String(LocationPermission::denied) ||
        status == QLatin1String(LocationPermission::prompt)) {
        m_asking = true;
        // Connected before request(), so an answer given during that call is not lost. The single
        // shot leaves no connection behind for the next question.
        connect(permission, &LocationPermission::answered, this, &UserMap::onPermissionAnswer,
                Qt::SingleShotConnection);
        permission->request();
        return;
    }
    permissionGranted();
}

void UserMap::onPermissionAnswer(const QString& status) {
    m_asking = false;
    if (status == QLatin1String(LocationPermission::granted)) {
        permissionGranted();
        setPermissionLook(false, 1);
        return;
    }
    // Markers and GPS both wait for a grant, so after a refusal neither is started here and the
    // spinner has to be ended by hand.
    m_main->toast(m_main->text(QStringLiteral("locationDenied")));
    setPermissionLook(true, dimmedOpacity);
    setLoading(false);
}

void UserMap::permissionGranted() {
    getMarkers();
    startGPS();
}

// One request at a time. After an answer, good or bad, a further call loads the list anew.
void UserMap::getMarkers() {
    QNetworkAccessManager* network = m_main->services().network;
    if (!network || m_markersRequest) {
        return;
    }
    setLoading(true);
    m_markersRequest = WebAnswer::get(network, QUrl(m_main->userMapURL), this, maxAnswerBytes,
                                      [this](const WebAnswer& answer) { onMarkers(answer); });
}

void UserMap::onMarkers(const WebAnswer& answer) {
    // Cleared first: getMarkers() takes a set pointer as a request still running.
    m_markersRequest = nullptr;
    setLoading(false);
    const std::optional<QList<MapEntry>> entries =
        answer.body ? MapEntriesAnswer::parse(*answer.body) : std::nullopt;
    // Reached for a failed transfer and for a body that is not JSON. The markers already on the
    // map stay. An empty list is a valid answer and does not come here.
    if (!entries) {
        qCInfo(lcUserMap).noquote()
            << "markers failed:" << (answer.body ? QStringLiteral("not JSON") : answer.error);
        m_main->toast(m_main->text(QStringLiteral("errorLoadingUsers")));
        return;
    }
    m_markers.setEntries(MapEntriesAnswer::pinOrder(*entries));
}

// One position is enough for this screen's life, so a later call, say after a retry, returns once
// one was taken.
void UserMap::startGPS() {
    GpsService* gps = m_main->services().gps;
    if (!gps || m_gpsRunning || m_positionTaken) {
        return;
    }
    m_gpsRunning = true;
    // The connection must exist before the request, or a position delivered at once would be
    // missed.
    connect(gps, &GpsService::positionAnswered, this, &UserMap::onFirstAnswer,
            Qt::SingleShotConnection);
    gps->start();
    gps->requestPosition();
}

// Without a position the receiver keeps running and the first update takes its place.
void UserMap::onFirstAnswer(std::optional<GeoPosition> position) {
    GpsService* gps = m_main->services().gps;
    if (position) {
        usePosition(*position);
        setLoading(false);
        return;
    }
    connect(gps, &GpsService::positionUpdated, this, &UserMap::onUpdate);
    gps->startUpdates(0, 2000, 5000);
}

void UserMap::onUpdate(GeoPosition position) {
    usePosition(position);
}

// Both the first answer and the updates end here; only the first position counts.
void UserMap::usePosition(GeoPosition position) {
    if (m_positionTaken) {
        return;
    }
    // Set before the receiver is stopped, so a position arriving during stopGPS() is ignored.
    m_positionTaken = true;
    stopGPS();
    // x is the longitude and y the latitude. Storing them in `main` lets the start properties give
    // this place from now on.
    m_main->longitude = position.x();
    m_main->latitude = position.y();
    emit glideRequested(position.x(), position.y(), fixScale, glideSeconds);
    if (m_main->authUser) {
        sendmyLoc(position);
    }
}

// Safe to call repeatedly, as the flag lets only the first call after a start through.
void UserMap::stopGPS() {
    if (!m_gpsRunning || !m_main) {
        return;
    }
    m_gpsRunning = false;
    if (GpsService* gps = m_main->services().gps) {
        // Drops every connection from the receiver to this screen, including a single shot that
        // has not fired, so nothing arrives after the stop.
        gps->disconnect(this);
        gps->stop();
    }
}

void UserMap::sendmyLoc(GeoPosition position) {
    QNetworkAccessManager* network = m_main->services().network;
    if (!network || m_main->addMapURL.isEmpty()) {
        return;
    }
    const ConnectRecord& me = m_main->myNCObject;
    QNetworkReply* reply = network->post(
        WebRequest::form(QUrl(m_main->addMapURL)),
        UrlVariables::encode({{QStringLiteral("id"), me.myDeviceID.value_or(QString())},
                              {QStringLiteral("username"), me.UserName.value_or(QString())},
                              {QStringLiteral("latitude"), QString::number(position.y(), 'f', 6)},
                              {QStringLiteral("longitude"), QString::number(position.x(), 'f', 6)},
                              {QStringLiteral("picurl"), me.myPicURL.value_or(QString())},
                              {QStringLiteral("gender"), me.myGender.value_or(QString())}}));
    WebAnswer::limit(reply, UrlVariables::maxBytes);
    // The report outlives the screen: it has no failure path to show.
    connect(reply, &QNetworkReply::finished, reply, [reply] {
        reply->deleteLater();
        const WebAnswer answer = WebAnswer::read(reply);
        qCInfo(lcUserMap).noquote()
            << "location report:" << (answer.body ? answer.body->left(200) : answer.error.toUtf8());
    });
}

void UserMap::onGeoMapMarkerTriggered(const QString& markerId, const QVariant& markerData) {
    Q_UNUSED(markerId)
    const QVariantMap entry = markerData.toMap();
    // Data that is not a map, or lacks a key, gives empty texts here.
    m_popup.open(entry.value(QStringLiteral("picurl")).toString(),
                 entry.value(QStringLiteral("username")).toString());
}

void UserMap::setLoading(bool loading) {
    if (m_loading != loading) {
        m_loading = loading;
        emit loadingChanged();
    }
}

// Both values share one signal, so they are stored together before it is emitted and the view
// never sees a half-changed look.
void UserMap::setPermissionLook(bool errorButton, double opacity) {
    if (m_errorButtonShown != errorButton || m_mapOpacity != opacity) {
        m_errorButtonShown = errorButton;
        m_mapOpacity = opacity;
        emit permissionChanged();
    }
}
