#pragma once

#include <QObject>
#include <QPointer>

class AppLifecycle;
class AppStart;
class Main;
class Startup;
class QQmlApplicationEngine;
class QQmlComponent;
class QQuickWindow;

// The root object: makes the app's start, starts the display engine with
// Main as its root and the start-up on the window, and follows the app into
// the background and back.
class ChatApp : public QObject {
    Q_OBJECT

public:
    ChatApp(Main* main, AppLifecycle* lifecycle, QObject* parent = nullptr);
    ~ChatApp() override;

    // Builds the window; false when its view does not load. The view is
    // compiled on the engine's loader thread while this thread answers the
    // start-up's downloads, so start() runs the event loop until it is built.
    bool start();
    QQuickWindow* window() const;
    Startup* startup() const;

private:
    bool waitUntilCompiled(QQmlComponent* component);
    void deactivate();
    void activate();

    Main* m_main;
    AppLifecycle* m_lifecycle;
    AppStart* m_start;
    QQmlApplicationEngine* m_engine = nullptr;
    QPointer<QQuickWindow> m_window;
};
