#pragma once

#include <QFile>
#include <QTimer>

#include <algorithm>

// Resident memory of a process in KiB, read from /proc; 0 when it cannot
// be read.
inline qint64 residentKiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The highest resident memory of a process seen while the event loop runs.
class MemoryPeak {
public:
    explicit MemoryPeak(qint64 pid)
        : m_pid(pid)
        , m_start(residentKiB(pid))
        , m_peak(m_start) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { sample(); });
        m_timer.start(20);
    }
    void sample() { m_peak = std::max(m_peak, residentKiB(m_pid)); }
    qint64 startKiB() const { return m_start; }
    qint64 peakGrowthMiB() const { return (m_peak - m_start) / 1024; }
    qint64 growthNowMiB() const { return (residentKiB(m_pid) - m_start) / 1024; }

private:
    qint64 m_pid;
    qint64 m_start;
    qint64 m_peak;
    QTimer m_timer;
};
