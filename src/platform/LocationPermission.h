#pragma once

#include <QObject>
#include <QString>

// The runtime permission to read the device's position. status() is
// "granted", "denied" (refused when last asked) or "prompt" (not asked
// yet); request() asks, and the answer comes once, later, as
// answered("granted") or answered("denied").
class LocationPermission : public QObject {
    Q_OBJECT

public:
    static constexpr const char* granted = "granted";
    static constexpr const char* denied = "denied";
    static constexpr const char* prompt = "prompt";

    using QObject::QObject;
    virtual QString status() const = 0;
    virtual void request() = 0;

signals:
    void answered(const QString& status);
};

// Test double: a status set by the test, requests counted, answers given
// on command.
class ScriptedLocationPermission : public LocationPermission {
    Q_OBJECT

public:
    using LocationPermission::LocationPermission;
    QString status() const override { return currentStatus; }
    void request() override { ++requests; }
    // Answers as the device would; the answer is the status from then on.
    void answer(const QString& status) {
        currentStatus = status;
        emit answered(status);
    }

    QString currentStatus = QString::fromLatin1(prompt);
    int requests = 0;
};
