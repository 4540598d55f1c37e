#include "FramePacer.h"

#include <QTest>

namespace {
constexpr qint64 MS = 1'000'000;
}

// The pacing on a clock of the test's own: lines every millisecond, frames
// that take as long after being asked for as a window takes to start one
// and to draw it.
class TestFramePacer : public QObject {
    Q_OBJECT

private slots:
    void burstIsPacedToTheRefresh_data() {
        QTest::addColumn<qint64>("lead");
        QTest::addColumn<qint64>("cost");
        QTest::addColumn<qint64>("longerEvery");
        QTest::newRow("steady frames") << 5 * MS << 4 * MS << qint64(0);
        QTest::newRow("no wait to start") << qint64(0) << 3 * MS << qint64(0);
        QTest::newRow("every third frame 2 ms longer") << 5 * MS << 3 * MS << qint64(3);
    }

    // Within a burst frames end no sooner than needed and never more than
    // one refresh interval after the frame before.
    void burstIsPacedToTheRefresh() {
        QFETCH(qint64, lead);
        QFETCH(qint64, cost);
        QFETCH(qint64, longerEvery);
        FramePacer pacer;
        qint64 askAt = -1, startAt = -1, swapAt = -1, lastSwap = -1;
        int frames = 0;
        bool requested = false;
        for (qint64 now = 0; now <= 1000 * MS; now += MS / 4) {
            const bool lineArrives = now % MS == 0;
            if (lineArrives && !requested) {
                requested = true;
                const qint64 wait = pacer.waitBeforeAsking(now);
                askAt = now + wait / MS * MS; // a timer of whole milliseconds
                if (frames == 0) {
                    QCOMPARE(wait, qint64(0)); // the first line, after quiet, at once
                }
            }
            if (now == askAt) {
                pacer.asked(now);
                startAt = now + lead;
                askAt = -1;
            }
            if (now == startAt) {
                pacer.started(now);
                const bool longer = longerEvery > 0 && frames % longerEvery == 0;
                swapAt = now + cost + (longer ? 2 * MS : 0);
                startAt = -1;
            }
            if (now == swapAt) {
                pacer.swapped(now);
                if (lastSwap >= 0 && frames > 3) {
                    const qint64 gap = now - lastSwap;
                    QVERIFY2(gap <= FramePacer::REFRESH_NS, qPrintable(QString::number(gap)));
                    QVERIFY2(gap >= FramePacer::REFRESH_NS - FramePacer::MARGIN_NS - 3 * MS,
                             qPrintable(QString::number(gap)));
                }
                lastSwap = now;
                ++frames;
                swapAt = -1;
                requested = false;
            }
        }
        QVERIFY2(frames >= 55 && frames <= 80, qPrintable(QString::number(frames)));
    }

    // A line after a quiet spell is asked for at once, however recent the
    // burst before it.
    void lineAfterQuietIsAtOnce() {
        FramePacer pacer;
        pacer.asked(0);
        pacer.started(5 * MS);
        pacer.swapped(9 * MS);
        QVERIFY(pacer.waitBeforeAsking(10 * MS) > 0);
        QCOMPARE(pacer.waitBeforeAsking(9 * MS + FramePacer::REFRESH_NS), qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestFramePacer)
#include "tst_frame_pacer.moc"
