#include "Toast.h"

#include <QElapsedTimer>
#include <QTest>

namespace {
// Every notice the desktop toast puts on screen, in order, with the time
// each one stayed.
struct Watched {
    static constexpr int shortMs = 40;
    static constexpr int longMs = 160;
    // The stay is read between two change signals, each emitted just after
    // the toast's timer starts, so a busy machine may shorten a reading by
    // the few milliseconds between the two; a notice replaced at once
    // stays about 0.
    static constexpr int slackMs = 10;

    InAppToast toast{nullptr, shortMs, longMs};
    QStringList shown;
    QList<qint64> stayedMs;
    QElapsedTimer clock;
    bool showing = false;

    Watched() {
        QObject::connect(&toast, &InAppToast::changed, [this] {
            if (showing) {
                stayedMs.append(clock.elapsed());
            }
            showing = toast.isVisible();
            if (showing) {
                shown.append(toast.message());
                clock.restart();
            }
        });
    }
};
} // namespace

class TestToast : public QObject {
    Q_OBJECT

private slots:
    // A notice that comes while another is up waits for it to end, and is
    // then shown for its own length.
    void noticesWaitTheirTurn() {
        Watched w;
        w.toast.show("invalid name");
        w.toast.show("sign-in failed", true);
        w.toast.show("try again");
        QCOMPARE(w.toast.message(), QString("invalid name"));
        QTRY_VERIFY(!w.toast.isVisible());
        QCOMPARE(w.shown, (QStringList{"invalid name", "sign-in failed", "try again"}));
        QCOMPARE(w.stayedMs.size(), 3);
        QVERIFY(w.stayedMs[0] >= Watched::shortMs - Watched::slackMs);
        QVERIFY(w.stayedMs[1] >= Watched::longMs - Watched::slackMs);
        QVERIFY(w.stayedMs[2] >= Watched::shortMs - Watched::slackMs);
    }

    // A flood keeps the newest waiting notices only.
    void floodDropsTheOldestWaiting() {
        Watched w;
        for (int i = 0; i < 10; ++i) {
            w.toast.show(QString::number(i));
        }
        QTRY_VERIFY(!w.toast.isVisible());
        QStringList expected{"0"};
        for (int i = 10 - InAppToast::maxWaiting; i < 10; ++i) {
            expected.append(QString::number(i));
        }
        QCOMPARE(w.shown, expected);
    }

    // After the queue ran out, the next notice shows at once.
    void quietToastShowsAtOnce() {
        Watched w;
        w.toast.show("first");
        QTRY_VERIFY(!w.toast.isVisible());
        w.toast.show("second");
        QVERIFY(w.toast.isVisible());
        QCOMPARE(w.toast.message(), QString("second"));
    }
};

QTEST_GUILESS_MAIN(TestToast)
#include "tst_toast.moc"
