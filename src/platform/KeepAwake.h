#pragma once

#include <QDBusConnection>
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
// The request is asynchronous: start-up never waits for the bus.
class ScreenSaverKeepAwake : public KeepAwake {
    Q_OBJECT

public:
    explicit ScreenSaverKeepAwake(QObject* parent = nullptr);
    // On another bus than the session's, e.g. a private one in tests.
    explicit ScreenSaverKeepAwake(const QDBusConnection& bus, QObject* parent = nullptr);
    void keepAwake() override;

    // The service's cookie once it answered; 0 before or without one.
    quint32 cookie() const { return m_cookie; }

signals:
    void answered();

private:
    QDBusConnection m_bus;
    bool m_asked = false;
    quint32 m_cookie = 0;
};

class RecordingKeepAwake : public KeepAwake {
    Q_OBJECT

public:
    using KeepAwake::KeepAwake;
    void keepAwake() override { ++requests; }
    int requests = 0;
};
