#pragma once

// What every benchmark shares: timing paired runs of our code and its
// anchor, and printing a result as a line scripts/bench gathers into one
// table:  ROW <tab> measure <tab> ours <tab> anchor <tab> ratio
// where the ratio is our cost over the anchor's (below 1: faster).

#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace bench {

struct Paired {
    double oursSeconds;   // median of our runs
    double anchorSeconds; // median of the anchor's runs
    double ratio;         // median of the per-pair ratios
};

template <typename F> double seconds(F&& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs both once to warm up, then `rounds` times in turn, so that both see
// the same machine load.
// `prepare`, untimed, runs before each of them: what a run consumes (data
// it sorts in place) is made there, outside the clock.
template <typename Ours, typename Anchor, typename Prepare>
Paired paired(int rounds, Ours&& ours, Anchor&& anchor, Prepare&& prepare) {
    prepare();
    ours();
    prepare();
    anchor();
    std::vector<double> oursTimes, anchorTimes, ratios;
    for (int i = 0; i < rounds; ++i) {
        prepare();
        const double a = seconds(ours);
        prepare();
        const double b = seconds(anchor);
        oursTimes.push_back(a);
        anchorTimes.push_back(b);
        ratios.push_back(a / b);
    }
    return {median(oursTimes), median(anchorTimes), median(ratios)};
}

template <typename Ours, typename Anchor> Paired paired(int rounds, Ours&& ours, Anchor&& anchor) {
    return paired(rounds, ours, anchor, [] {});
}

inline QString megabytesPerSecond(double bytes, double seconds) {
    return QStringLiteral("%1 MB/s").arg(bytes / seconds / 1e6, 0, 'f', 0);
}

// CPU seconds a process has used, from /proc; -1 when unreadable.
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

inline void printRow(const QString& measure, const QString& ours, const QString& anchor,
                     double ratio) {
    std::printf("ROW\t%s\t%s\t%s\t%.2fx\n", qPrintable(measure), qPrintable(ours),
                qPrintable(anchor), ratio);
    std::fflush(stdout);
}

} // namespace bench
