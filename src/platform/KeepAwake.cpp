/*
 * Sends one Inhibit call to the screen-saver service and stores the cookie it returns. The reply
 * arrives through a pending-call watcher, which ends in answered() whether the service accepted or
 * not.
 */
#include "KeepAwake.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcKeepAwake, "brizzolan.keepawake")

ScreenSaverKeepAwake::ScreenSaverKeepAwake(QObject* parent)
    : ScreenSaverKeepAwake(QDBusConnection::sessionBus(), parent) {}

ScreenSaverKeepAwake::ScreenSaverKeepAwake(const QDBusConnection& bus, QObject* parent)
    : KeepAwake(parent)
    , m_bus(bus) {}

void ScreenSaverKeepAwake::keepAwake() {
    if (m_asked) {
        return;
    }
    if (!m_bus.isConnected()) {
        qCInfo(lcKeepAwake) << "no session bus; the screen may dim";
        return;
    }
    // Set only once the bus is found connected, so a call that found none can be repeated; from
    // here on further calls do nothing, even if the service answers with an error.
    m_asked = true;
    QDBusMessage inhibit = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.ScreenSaver"),
        QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("Inhibit"));
    inhibit << QStringLiteral("Brizzolan") << QStringLiteral("video chat");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(inhibit), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        const QDBusPendingReply<quint32> reply = *watcher;
        if (reply.isValid()) {
            m_cookie = reply.value();
        } else {
            qCInfo(lcKeepAwake) << "no screen-saver service answered:" << reply.error().message();
        }
        // The watcher is still emitting finished here, so its deletion has to wait for the event
        // loop.
        watcher->deleteLater();
        emit answered();
    });
}
