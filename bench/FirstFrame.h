#pragma once

// What the start-up benchmark's two programs print at their first frame:
//   FIRST-FRAME <peak resident KiB> <shared libraries mapped>
// then they quit. The parent takes the wall time from its own clock.

#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSet>

#include <cstdio>

namespace bench {

inline long peakResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

inline qsizetype sharedLibraries() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        return -1;
    }
    QSet<QByteArray> paths;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0 && line.contains(".so")) {
            paths.insert(line.mid(slash));
        }
    }
    return paths.size();
}

// Reports at the next frame `window` puts out, and quits.
inline void reportNextFrame(QQuickWindow* window) {
    QObject::connect(
        window, &QQuickWindow::frameSwapped, qApp,
        [] {
            std::printf("FIRST-FRAME %ld %lld\n", peakResidentKiB(), qint64(sharedLibraries()));
            std::fflush(stdout);
            QCoreApplication::quit();
        },
        Qt::SingleShotConnection);
    window->update();
}

} // namespace bench
