/*
 * Serves single requests and regular updates from one Qt Positioning source, which start() creates
 * and stop() gives up. Both kinds of position arrive by the same signal, so m_requestPending
 * decides whether one goes out as an answer or as an update. A null m_source stands for both "not
 * started" and "none available".
 */
#include "QtGpsService.h"

#include <QFile>
#include <QGeoPositionInfoSource>
#include <QLoggingCategory>
#include <QNmeaPositionInfoSource>
#include <QTimer>

Q_LOGGING_CATEGORY(lcGps, "brizzolan.platform.gps")

QtGpsService::QtGpsService(const QString& nmeaFile, QObject* parent)
    : GpsService(parent)
    , m_nmeaFile(nmeaFile) {}

void QtGpsService::start() {
    if (m_source) {
        return;
    }
    if (!m_nmeaFile.isEmpty()) {
        auto* file = new QFile(m_nmeaFile);
        if (!file->open(QIODevice::ReadOnly)) {
            qCWarning(lcGps) << "cannot read the NMEA track" << m_nmeaFile;
            delete file;
            return;
        }
        auto* nmea = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, this);
        // From here the file is deleted with the source that reads it; before this it has no
        // parent, hence the explicit delete above.
        file->setParent(nmea);
        nmea->setDevice(file);
        m_source = nmea;
    } else {
        m_source = QGeoPositionInfoSource::createDefaultSource(this);
    }
    if (!m_source) {
        qCInfo(lcGps) << "no position source on this machine";
        return;
    }
    connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, &QtGpsService::onPosition);
    connect(m_source, &QGeoPositionInfoSource::errorOccurred, this, &QtGpsService::onError);
}

void QtGpsService::requestPosition() {
    if (!m_source) {
        // Answered on a later turn, as a device answers.
        QTimer::singleShot(0, this, [this] { emit positionAnswered(std::nullopt); });
        return;
    }
    // Set before the call, so that an answer or error emitted from within it already finds the
    // request pending.
    m_requestPending = true;
    m_source->requestUpdate(requestTimeoutMs);
}

void QtGpsService::startUpdates(int minDistanceMetres, int minIntervalMs, int maxIntervalMs) {
    // The source is given only an interval, so updates may lie closer together than
    // minDistanceMetres.
    Q_UNUSED(minDistanceMetres)
    Q_UNUSED(maxIntervalMs)
    if (!m_source) {
        return;
    }
    m_source->setUpdateInterval(minIntervalMs);
    m_source->startUpdates();
}

void QtGpsService::stop() {
    if (!m_source) {
        return;
    }
    m_requestPending = false;
    m_source->stopUpdates();
    // Deleted later because stop() may be called from a slot that is handling this source's own
    // signal. Clearing the pointer lets start() make a new one.
    m_source->deleteLater();
    m_source = nullptr;
}

void QtGpsService::onPosition(const QGeoPositionInfo& info) {
    if (!info.isValid()) {
        return;
    }
    const GeoPosition position(info.coordinate().longitude(), info.coordinate().latitude());
    // The first valid position settles the request, even if regular updates produced it, and is
    // not sent as an update as well.
    if (m_requestPending) {
        m_requestPending = false;
        emit positionAnswered(position);
        return;
    }
    emit positionUpdated(position);
}

void QtGpsService::onError() {
    qCInfo(lcGps) << "position source error" << m_source->error();
    if (m_requestPending) {
        m_requestPending = false;
        emit positionAnswered(std::nullopt);
    }
}
