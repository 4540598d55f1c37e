#pragma once

#include <QObject>

class AppLifecycle;
class AppStart;
class Main;
class Startup;
class QQmlApplicationEngine;
class QQuickWindow;

// The root object: makes the app's start, starts the display engine with
// Main as its root and the start-up on the window, and follows the app into
// the background and back.
class ChatApp : public QObject {
    Q_OBJECT

public:
    ChatApp(Main* main, AppLifecycle* lifecycle, QObject* parent = nullptr);
    ~ChatApp() override;

    bool start();
    QQuickWindow* window() const;
    Startup* startup() const;

private:
    void deactivate();
    void activate();

    Main* m_main;
    AppLifecycle* m_lifecycle;
    AppStart* m_start;
    QQmlApplicationEngine* m_engine = nullptr;
};
