#pragma once

#include "GpsService.h"

#include <QString>

class QGeoPositionInfo;
class QGeoPositionInfoSource;

// Desktop: the machine's position source through Qt Positioning, or, with
// an NMEA file (a recorded track), that file replayed at its own pace, for
// machines without a receiver. Without either, every request answers empty.
class QtGpsService : public GpsService {
    Q_OBJECT

public:
    static constexpr int requestTimeoutMs = 10000;

    explicit QtGpsService(const QString& nmeaFile = {}, QObject* parent = nullptr);

    void start() override;
    void requestPosition() override;
    void startUpdates(int minDistanceMetres, int minIntervalMs, int maxIntervalMs) override;
    void stop() override;

private:
    void onPosition(const QGeoPositionInfo& info);
    void onError();

    QString m_nmeaFile;
    QGeoPositionInfoSource* m_source = nullptr;
    bool m_requestPending = false;
};
