/*
 * Starts an Xvfb process, learns its display number from its output, and builds the environment
 * that sends windows there.
 */
#include "VirtualScreen.h"

#include <signal.h>
#include <sys/prctl.h>

VirtualScreen::~VirtualScreen() {
    m_xvfb.terminate();
    m_xvfb.waitForFinished();
}

bool VirtualScreen::start(QString* error) {
    // Runs in the child before Xvfb starts: the kernel then ends Xvfb when the benchmark dies
    // without reaching the destructor.
    m_xvfb.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // -displayfd 1: Xvfb prints the free display number it took.
    m_xvfb.start(QStringLiteral("Xvfb"),
                 {"-displayfd", "1", "-screen", "0", "1400x1000x24", "-nolisten", "tcp"});
    if (!m_xvfb.waitForStarted()) {
        *error = QStringLiteral("Xvfb did not start (scripts/setup installs it)");
        return false;
    }
    QByteArray number;
    // Waits about ten seconds at most. The number may come in pieces, and the newline shows it is
    // complete.
    for (int i = 0; i < 100 && !number.contains('\n'); ++i) {
        m_xvfb.waitForReadyRead(100);
        number += m_xvfb.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        *error = QStringLiteral("Xvfb gave no display number: ") + m_xvfb.readAllStandardError();
        return false;
    }
    m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    return true;
}

QProcessEnvironment VirtualScreen::windowEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", m_display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("LIBGL_ALWAYS_SOFTWARE", "1");
    // An inherited value could force another Qt Quick renderer than the OpenGL set up here.
    env.remove("QT_QUICK_BACKEND");
    return env;
}
