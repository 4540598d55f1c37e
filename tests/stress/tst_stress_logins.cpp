// Waves of sixteen logins at once, each costing the server a memory-hard
// password hash, while one user keeps chatting and another enters a room.
#include "ChatProbe.h"
#include "RawHttp.h"
#include "support/DevStack.h"
#include "support/ProcessMemory.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
// Sixteen hashes at 64 MiB would need 1024 MiB together, so a server that ran a whole wave at once
// would break the 320 MiB limit below.
constexpr int clients = 16;
constexpr int waves = 3;
// Hashing runs a few at a time, each with its own 64 MiB.
constexpr qint64 peakGrowthLimitMiB = 320;
} // namespace

// Both tests share one stack, started before the first and stopped after the last, so the second
// runs on a server that has already been through the waves. Each test enters the lobby with a
// probe name of its own.
class TestStressLogins : public QObject {
    Q_OBJECT

    std::unique_ptr<DevStack> m_stack;

    QString room(const QString& id) const { return m_stack->rtmpUrl().toString() + "chat/" + id; }

private slots:
    // The seeded account is the one the login requests name. If the start fails here, Qt Test
    // skips the test functions.
    void initTestCase() {
        m_stack = std::make_unique<DevStack>(QStringList{
            "--no-media", "--seed-account", "flood@brizzolan.test:flood-pass1:@Flood01:male"});
        QVERIFY2(m_stack->start(), qPrintable(m_stack->errorString()));
    }
    void cleanupTestCase() { QVERIFY(m_stack->stop()); }

    void loginFloodLeavesTheChatWorking() {
        ChatProbe probe;
        QVERIFY(probe.enter(room("lobby"), "@probe01"));
        MemoryPeak memory(m_stack->processId());
        // In a form body the @ of the address must be written as %40. The same bytes serve for
        // every post of the three waves.
        const QByteArray login = RawHttp::request(
            "POST", "/login.php", "user_email=flood%40brizzolan.test&user_password=flood-pass1");

        QElapsedTimer clock;
        clock.start();
        qint64 worstLoginMs = 0;
        qint64 joinMs = -1;
        ChatClient newcomer;
        for (int wave = 0; wave < waves; ++wave) {
            // Declared inside the loop, so a wave's sockets are destroyed before the next wave
            // opens its own.
            std::vector<std::unique_ptr<RawHttp>> posts;
            for (int i = 0; i < clients; ++i) {
                posts.push_back(std::make_unique<RawHttp>(m_stack->webUrl().port()));
                posts.back()->send(login);
            }
            // Taken after the sixteen sends: if the clock reads 900 here and 1500 once the last
            // answer is in, the wave counts as 600 ms.
            const qint64 waveStart = clock.elapsed();
            const auto answeredCount = [&] {
                return std::count_if(posts.cbegin(), posts.cend(),
                                     [](const auto& p) { return p->answered(); });
            };
            // A line said once the first login is answered comes back while
            // the others still wait for their hash, not after all of them.
            QVERIFY(QTest::qWaitFor([&] { return answeredCount() > 0; }, 60000));
            const QString line = probe.say();
            QVERIFY(QTest::qWaitFor([&] { return probe.heard(line); }, 60000));
            // The limit is 16 / 2 = 8, so seven answered logins pass and eight fail. A chat line
            // that had to queue behind the hashes would come back with the count at or near
            // sixteen.
            QVERIFY2(answeredCount() < clients / 2,
                     qPrintable(QStringLiteral("%1 logins answered before one chat line came back")
                                    .arg(answeredCount())));
            // The newcomer enters in the first wave but is declared outside the loop, so its
            // connection has to last through the other two and is checked after them.
            if (wave == 0) {
                // Entering while the hashes run.
                QElapsedTimer join;
                join.start();
                QVERIFY(newcomer.enter(room("music"), connectRecord("@late01", "dev-late")));
                joinMs = join.elapsed();
            }
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return std::all_of(posts.cbegin(), posts.cend(),
                                       [](const auto& p) { return p->answered(); });
                },
                60000));
            worstLoginMs = std::max(worstLoginMs, clock.elapsed() - waveStart);
            // Status 200 is not enough: the body must also report a login under the seeded
            // account's name, with its @ encoded as %40.
            for (const auto& post : posts) {
                QCOMPARE(post->status(), 200);
                QVERIFY2(post->body().startsWith("login=1&UserName=%40Flood01"),
                         post->body().constData());
            }
        }
        QVERIFY(probe.finish());
        qInfo("%d logins in %lld ms, a wave answered in %lld ms at worst; chat line back in %lld "
              "ms at worst; newcomer entered in %lld ms; peak memory growth %lld MiB",
              clients * waves, clock.elapsed(), worstLoginMs, probe.worstMs(), joinMs,
              memory.peakGrowthMiB());
        QVERIFY(probe.isConnected());
        QCOMPARE(probe.answered(), probe.said());
        QVERIFY(newcomer.connection.isConnected());
        QVERIFY2(memory.peakGrowthMiB() < peakGrowthLimitMiB,
                 qPrintable(QString::number(memory.peakGrowthMiB())));
    }

    // A hundred posts go out together where a wave above has sixteen, so that they overrun what
    // the server will queue. Those it turns away must still get an answer, since the wait below
    // needs a reply to each post.
    void loginsPastTheQueueAreRefusedAtOnce() {
        ChatProbe probe;
        QVERIFY(probe.enter(room("lobby"), "@probe02"));
        constexpr int flood = 100;
        std::vector<std::unique_ptr<RawHttp>> posts;
        for (int i = 0; i < flood; ++i) {
            posts.push_back(std::make_unique<RawHttp>(m_stack->webUrl().port()));
            posts.back()->send(
                RawHttp::request("POST", "/login.php",
                                 "user_email=flood%40brizzolan.test&user_password=flood-pass1"));
        }
        QVERIFY(QTest::qWaitFor(
            [&] {
                return std::all_of(posts.cbegin(), posts.cend(),
                                   [](const auto& p) { return p->answered(); });
            },
            60000));
        const auto busy = std::count_if(posts.cbegin(), posts.cend(),
                                        [](const auto& p) { return p->status() == 503; });
        const auto loggedIn = std::count_if(posts.cbegin(), posts.cend(), [](const auto& p) {
            return p->status() == 200 && p->body().startsWith("login=1&");
        });
        QVERIFY(probe.finish());
        qInfo("%d logins at once: %lld signed in, %lld told the server is busy; chat line back in "
              "%lld ms at worst",
              flood, qint64(loggedIn), qint64(busy), probe.worstMs());
        // The two counts cannot overlap, as one needs status 503 and the other 200. With 97 signed
        // in and 2 busy the sum is 99, which shows that one post got some other answer.
        QCOMPARE(loggedIn + busy, flood);
        // Without a refusal the flood would not have reached the limit this test is about.
        QVERIFY(busy > 0);
        QCOMPARE(probe.answered(), probe.said());
    }
};

QTEST_GUILESS_MAIN(TestStressLogins)
#include "tst_stress_logins.moc"
