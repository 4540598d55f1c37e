#pragma once

#include <QObject>
#include <QString>

// The runtime permission to use the camera (and the microphone with it).
// status() is "granted" or anything else; request() asks, and the answer
// comes as answered("granted") or answered("denied").
class CameraPermission : public QObject {
    Q_OBJECT

public:
    static constexpr const char* granted = "granted";
    static constexpr const char* denied = "denied";

    using QObject::QObject;
    virtual QString status() const = 0;
    virtual void request() = 0;

signals:
    void answered(const QString& status);
};

// Test double: a status set by the test, requests counted, answers given
// on command.
class ScriptedCameraPermission : public CameraPermission {
    Q_OBJECT

public:
    using CameraPermission::CameraPermission;
    QString status() const override { return currentStatus; }
    void request() override { ++requests; }
    // Answers as the device would; a grant is the status from then on.
    void answer(const QString& status) {
        if (status == QLatin1String(granted)) {
            currentStatus = status;
        }
        emit answered(status);
    }

    QString currentStatus = QStringLiteral("prompt");
    int requests = 0;
};
