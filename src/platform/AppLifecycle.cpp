/*
 * Merges the application's state and the window's visibility into one background flag and signals
 * only its changes. Both sources call update, which reads the two values afresh, so the order in
 * which they arrive does not matter.
 */
#include "AppLifecycle.h"

#include <QGuiApplication>
#include <QWindow>

GuiAppLifecycle::GuiAppLifecycle(QObject* parent)
    : AppLifecycle(parent) {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &GuiAppLifecycle::update);
}

void GuiAppLifecycle::attach(QWindow* window) {
    m_window = window;
    connect(window, &QWindow::visibilityChanged, this, &GuiAppLifecycle::update);
}

void GuiAppLifecycle::update() {
    const Qt::ApplicationState state = qGuiApp->applicationState();
    const bool hidden = m_window && (m_window->visibility() == QWindow::Minimized ||
                                     m_window->visibility() == QWindow::Hidden);
    const bool background =
        hidden || state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden;
    // Minimising may change both sources; the second call finds the flag already set and emits
    // nothing.
    if (background == m_background) {
        return;
    }
    m_background = background;
    if (background) {
        emit deactivated();
    } else {
        emit activated();
    }
}
