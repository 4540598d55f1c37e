#pragma once

#include "BenchTable.h"

#include <QTest>

#include <vector>

namespace bench {

// CPU seconds per minute of each process over one window of windowMs,
// while the event loop runs.
inline std::vector<double> cpuPerMinute(const std::vector<qint64>& processes, int windowMs) {
    std::vector<double> before;
    for (const qint64 pid : processes) {
        before.push_back(cpuSeconds(pid));
    }
    QTest::qWait(windowMs);
    std::vector<double> perMinute;
    for (size_t i = 0; i < processes.size(); ++i) {
        perMinute.push_back((cpuSeconds(processes[i]) - before[i]) * 60000.0 / windowMs);
    }
    return perMinute;
}

} // namespace bench
