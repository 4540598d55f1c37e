// A client asks the messaging server for tens of thousands of shared
// objects of its own naming, then leaves, while another user keeps
// chatting and a third enters: the names must cost the server nothing.
#include "ChatProbe.h"
#include "support/DevStack.h"
#include "support/ProcessMemory.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
constexpr int names = 50000;
// Spread over 50000 names, 16 MiB is about 335 bytes a name, so even a small record kept for each
// would go over it.
constexpr qint64 growthLimitMiB = 16;
} // namespace

class TestStressSharedObjects : public QObject {
    Q_OBJECT

    std::unique_ptr<DevStack> m_stack;

    QString room(const QString& id) const { return m_stack->rtmpUrl().toString() + "chat/" + id; }

private slots:
    void initTestCase() {
        m_stack = std::make_unique<DevStack>(QStringList{"--no-media"});
        QVERIFY2(m_stack->start(), qPrintable(m_stack->errorString()));
    }
    void cleanupTestCase() { QVERIFY(m_stack->stop()); }

    void madeUpNamesAreNotServed() {
        ChatProbe probe;
        QVERIFY(probe.enter(room("lobby"), "@probe01"));
        // Read once the probe is in the room, so the probe's own entry is not counted as growth.
        const qint64 startKiB = residentKiB(m_stack->processId());

        ChatClient attacker;
        QVERIFY(attacker.enter(room("lobby"), connectRecord("@flood01", "dev-flood")));
        // Declared after the client whose connection these objects use, so they are destroyed
        // before it when a failed check returns early.
        std::vector<std::unique_ptr<rtmp::SharedObject>> flood;
        flood.reserve(names);
        QElapsedTimer clock;
        clock.start();
        // The index makes each name distinct, flood/0 to flood/49999, so the server cannot meet a
        // request with an object it already has.
        for (int i = 0; i < names; ++i) {
            flood.push_back(std::make_unique<rtmp::SharedObject>(QStringLiteral("flood/%1").arg(i),
                                                                 attacker.url, true));
            flood.back()->connect(&attacker.connection);
        }
        // The server handles one connection's messages in order: once this
        // line is back, every use before it has been handled.
        QVERIFY(syncRoom(attacker, {&attacker}));
        const qint64 floodMs = clock.elapsed();
        // Counted after the sync above, so a zero means the names were turned down and not that
        // they are still waiting to be handled.
        const auto served = std::count_if(flood.cbegin(), flood.cend(),
                                          [](const auto& o) { return o->isConnected(); });

        QElapsedTimer join;
        join.start();
        // Enters while the flooding client is still connected and holds its 50000 objects.
        ChatClient newcomer;
        QVERIFY(newcomer.enter(room("lobby"), connectRecord("@late01", "dev-late")));
        const qint64 joinMs = join.elapsed();

        attacker.leave();
        flood.clear();
        // The newcomer sees the other user's record vanish once the server has dealt with the
        // departure. Memory read before that could still include what belongs to the connection.
        QVERIFY(
            QTest::qWaitFor([&] { return newcomer.userRecord("@flood01").isUndefined(); }, 10000));
        QVERIFY(probe.finish());
        // Whole MiB, rounded down: growth of 16383 KiB gives 15 and passes, 16384 KiB gives 16 and
        // fails. The newcomer is still in the room, so its cost is part of the figure.
        const qint64 growthMiB = (residentKiB(m_stack->processId()) - startKiB) / 1024;
        qInfo("%d uses handled in %lld ms, %lld served; a user entered in %lld ms meanwhile; chat "
              "line back in %lld ms at worst; memory kept after the client left %lld MiB",
              names, floodMs, qint64(served), joinMs, probe.worstMs(), growthMiB);
        QCOMPARE(served, 0);
        QVERIFY(probe.isConnected());
        QCOMPARE(probe.answered(), probe.said());
        QVERIFY(newcomer.users->isConnected());
        QVERIFY2(growthMiB < growthLimitMiB, qPrintable(QString::number(growthMiB)));
    }
};

QTEST_GUILESS_MAIN(TestStressSharedObjects)
#include "tst_stress_shared_objects.moc"
