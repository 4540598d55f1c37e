#pragma once

#include <QList>
#include <QObject>
#include <QPointF>

#include <optional>

// A position: x is the longitude, y the latitude, both in degrees.
using GeoPosition = QPointF;

// The device's satellite receiver. start() powers it; requestPosition()
// answers once, later, with positionAnswered (empty when no position could
// be had in time); startUpdates() sends positionUpdated for each new fix
// until stop().
class GpsService : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void start() = 0;
    virtual void requestPosition() = 0;
    // A fix is reported when it moved at least minDistanceMetres, no more
    // often than every minIntervalMs, and at least every maxIntervalMs.
    virtual void startUpdates(int minDistanceMetres, int minIntervalMs, int maxIntervalMs) = 0;
    virtual void stop() = 0;

signals:
    void positionAnswered(std::optional<GeoPosition> position);
    void positionUpdated(GeoPosition position);
};

// Test double: records what was asked; the test answers and sends updates.
class ScriptedGpsService : public GpsService {
    Q_OBJECT

public:
    using GpsService::GpsService;
    void start() override {
        running = true;
        ++starts;
    }
    void requestPosition() override { ++positionRequests; }
    void startUpdates(int minDistanceMetres, int minIntervalMs, int maxIntervalMs) override {
        updating = true;
        updateArguments = {minDistanceMetres, minIntervalMs, maxIntervalMs};
    }
    void stop() override {
        running = false;
        updating = false;
        ++stops;
    }
    void answer(std::optional<GeoPosition> position) { emit positionAnswered(position); }
    void update(GeoPosition position) { emit positionUpdated(position); }

    bool running = false;
    bool updating = false;
    int starts = 0;
    int stops = 0;
    int positionRequests = 0;
    QList<int> updateArguments;
};
