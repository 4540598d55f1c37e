#pragma once

#include <QObject>

class QWindow;

// Foreground and background of the app.
class AppLifecycle : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void attach(QWindow*) {}

signals:
    void deactivated();
    void activated();
};

// Desktop: the window minimised or hidden is the background, as a phone app
// sent behind another one. A window that merely lost the focus is still
// being read, so it stays in the foreground.
class GuiAppLifecycle : public AppLifecycle {
    Q_OBJECT

public:
    explicit GuiAppLifecycle(QObject* parent = nullptr);
    void attach(QWindow* window) override;

private:
    void update();

    QWindow* m_window = nullptr;
    bool m_background = false;
};
