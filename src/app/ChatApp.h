#pragma once

#include <QObject>

class AppLifecycle;
class Main;
class QQmlApplicationEngine;
class QQuickWindow;

// The root object: starts the display engine with Main as its root and
// follows the app into the background and back.
class ChatApp : public QObject {
    Q_OBJECT

public:
    ChatApp(Main* main, AppLifecycle* lifecycle, QObject* parent = nullptr);
    ~ChatApp() override;

    bool start();
    QQuickWindow* window() const;

private:
    void deactivate();
    void activate();

    Main* m_main;
    AppLifecycle* m_lifecycle;
    QQmlApplicationEngine* m_engine = nullptr;
};
