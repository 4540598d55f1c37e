#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>

// What may stand at the path of a file the app reads at start-up: "fifo"
// (a named pipe nobody writes to), "zero" (a link to /dev/zero, whose size
// reads 0), "folder", "huge" (a sparse 300 MB file). True when made.
inline bool makeOddFile(const QString& kind, const QString& path) {
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (kind == QLatin1String("zero"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    if (kind == QLatin1String("folder"))
        return QDir().mkdir(path);
    if (kind == QLatin1String("huge")) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(300LL << 20);
    }
    return false;
}
