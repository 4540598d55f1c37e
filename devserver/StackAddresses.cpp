/*
 * Builds the loopback addresses and the ready line; each base ends in a slash so that a path can
 * be appended directly.
 */
#include "StackAddresses.h"

QString StackAddresses::httpBase(quint16 port) {
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

QString StackAddresses::rtmpBase(quint16 port) {
    return QStringLiteral("rtmp://127.0.0.1:%1/").arg(port);
}

QString StackAddresses::readyLine() const {
    // The suffix goes only on a real address, so a missing media server reads "none".
    const auto orNone = [](const QString& address, const QString& suffix) {
        return address.isEmpty() ? QStringLiteral("none") : address + suffix;
    };
    return QStringLiteral("READY web=%1 media=%2 rtmp=%3")
        .arg(orNone(web, QString()), orNone(media, QStringLiteral("live")),
             orNone(messaging, QString()));
}
