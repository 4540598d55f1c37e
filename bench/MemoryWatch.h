#pragma once

#include "BenchTable.h"
#include "support/ProcessMemory.h"

#include <QString>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace bench {

// Resident memory of one process over a watch: where it began, ended and
// peaked.
struct MemoryTrace {
    qint64 startKiB = 0;
    qint64 endKiB = 0;
    qint64 peakKiB = 0;

    QString growth() const {
        return QStringLiteral("%1 -> %2 MiB (peak %3)")
            .arg(startKiB / 1024.0, 0, 'f', 1)
            .arg(endKiB / 1024.0, 0, 'f', 1)
            .arg(peakKiB / 1024.0, 0, 'f', 1);
    }
    double ratio() const { return double(endKiB) / startKiB; }
};

// Samples ours and the anchor every 10 s for the given minutes, printing
// each sample, and reports the row: growth of ours against the anchor's.
inline void watchMemory(const QString& row, const char* oursName, qint64 ours, qint64 anchor,
                        int minutes) {
    MemoryTrace o{residentKiB(ours), 0, 0};
    MemoryTrace a{residentKiB(anchor), 0, 0};
    o.peakKiB = o.startKiB;
    a.peakKiB = a.startKiB;
    for (int s = 10; s <= minutes * 60; s += 10) {
        QTest::qWait(10000);
        o.endKiB = residentKiB(ours);
        a.endKiB = residentKiB(anchor);
        o.peakKiB = std::max(o.peakKiB, o.endKiB);
        a.peakKiB = std::max(a.peakKiB, a.endKiB);
        std::printf("after %3d s: %s %lld KiB, ffplay %lld KiB\n", s, oursName, o.endKiB, a.endKiB);
        std::fflush(stdout);
    }
    o.endKiB = residentKiB(ours);
    a.endKiB = residentKiB(anchor);
    printRow(row, o.growth(), a.growth(), o.ratio() / a.ratio());
}

} // namespace bench
