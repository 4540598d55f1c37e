#pragma once

#include <QObject>

// Keeps the screen from dimming or sleeping while the app runs.
class KeepAwake : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void keepAwake() = 0;
};

// Desktop: the freedesktop screen-saver inhibit service on the session bus,
// where one answers; elsewhere nothing can be done and a log line says so.
class ScreenSaverKeepAwake : public KeepAwake {
    Q_OBJECT

public:
    using KeepAwake::KeepAwake;
    void keepAwake() override;

private:
    quint32 m_cookie = 0;
};

class RecordingKeepAwake : public KeepAwake {
    Q_OBJECT

public:
    using KeepAwake::KeepAwake;
    void keepAwake() override { ++requests; }
    int requests = 0;
};
