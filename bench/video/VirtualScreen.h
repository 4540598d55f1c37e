#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// An Xvfb screen of the benchmark's own, on a display number it picks
// itself, for the windows whose cost is measured.
class VirtualScreen {
public:
    VirtualScreen() = default;
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    bool start(QString* error);
    // This environment with windows on the screen: xcb and software
    // OpenGL, as for the UI tests.
    QProcessEnvironment windowEnvironment() const;

private:
    QProcess m_xvfb;
    QString m_display;
};
