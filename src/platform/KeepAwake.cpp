#include "KeepAwake.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcKeepAwake, "brizzolan.keepawake")

void ScreenSaverKeepAwake::keepAwake() {
    if (m_cookie != 0) {
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCInfo(lcKeepAwake) << "no session bus; the screen may dim";
        return;
    }
    QDBusInterface screenSaver(QStringLiteral("org.freedesktop.ScreenSaver"),
                               QStringLiteral("/org/freedesktop/ScreenSaver"),
                               QStringLiteral("org.freedesktop.ScreenSaver"), bus);
    const QDBusReply<quint32> reply = screenSaver.call(
        QStringLiteral("Inhibit"), QStringLiteral("Brizzolan"), QStringLiteral("video chat"));
    if (reply.isValid()) {
        m_cookie = reply.value();
    } else {
        qCInfo(lcKeepAwake) << "no screen-saver service answered:" << reply.error().message();
    }
}
