/*
 * Finds the VmRSS line in a process's /proc status file and turns its KiB into bytes; for example,
 * 2048 kB gives 2097152.
 */
#include "ResidentMemory.h"

#include <QFile>
#include <QString>

qint64 residentBytes(qint64 processId) {
    QFile status(processId > 0 ? QStringLiteral("/proc/%1/status").arg(processId)
                               : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return -1;
}
