#pragma once

#include <QFile>
#include <QList>
#include <QString>

#include <unistd.h>

namespace bench {

// CPU seconds (user and system) a process has used, from /proc; -1 when
// unreadable.
inline double cpuSeconds(qint64 processId) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray line = stat.readAll();
    // Fields after the command name, which may hold spaces: state is the
    // third field, utime and stime the 14th and 15th.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) {
        return -1;
    }
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

} // namespace bench
