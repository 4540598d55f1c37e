// Requests meant to hold the web host's sockets or memory: hundreds left
// unfinished, a header without end, a body larger than any form, thousands
// of distinct paths. A well-behaved client keeps getting its answers, and a
// user of the same stack keeps chatting.
#include "ChatProbe.h"
#include "RawHttp.h"
#include "support/DevStack.h"
#include "support/ProcessMemory.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
// Far less than the 100 MiB the oversized requests try to push, so a host that kept their bytes in
// memory would be caught.
constexpr qint64 growthLimitMiB = 24;
constexpr int requestTimeoutSeconds = 1;
} // namespace

// Each test gets its own server and its own chatting user from init(), puts its load on the web
// port, and checks the answers and the memory peak. cleanup() then judges the chat for the whole
// run, so a test passes only if the lobby kept answering too.
class TestStressWebLimits : public QObject {
    Q_OBJECT

    std::unique_ptr<DevStack> m_stack;
    std::unique_ptr<ChatProbe> m_chatter; // talks in the lobby through every attack

    // Read from the stack at each call, because init() replaces the stack and the port may differ
    // from one test to the next.
    quint16 port() const { return quint16(m_stack->webUrl().port()); }
    // A plain request, answered as usual while the attack runs; its time is
    // printed for the record.
    void wellBehavedClientIsAnswered(const char* during) {
        QElapsedTimer clock;
        clock.start();
        const DevStack::Reply reply = m_stack->get("check.txt");
        qInfo("check.txt during %s: %d in %lld ms", during, reply.status, clock.elapsed());
        // A failed comparison returns from this helper alone: the test is marked as failed, but
        // its caller carries on with the next step.
        QCOMPARE(reply.status, 200);
    }
    // Sends filler after head until the host answers, closes, or limit bytes went out.
    static void pushUntilAnswered(RawHttp& http, const QByteArray& head, qint64 limit) {
        http.send(head);
        const QByteArray filler(1 << 20, 'a');
        qint64 sent = 0;
        const bool ended = QTest::qWaitFor(
            [&] {
                // Tops up the socket's queue while less than 4 MiB waits, so this process holds
                // under 5 MiB of unsent filler instead of the whole limit. The wait runs the event
                // loop between checks, which is what drains the queue.
                while (sent < limit && http.pendingBytes() < 4 * filler.size() &&
                       http.status() == 0 && !http.isClosed()) {
                    http.send(filler);
                    sent += filler.size();
                }
                return http.status() != 0 || http.isClosed() || sent >= limit;
            },
            30000);
        // Once the limit is reached the host may still be reading or replying, so it gets five
        // more seconds. Nothing fails here; the caller compares the status, which is still 0 if no
        // answer came.
        const bool answered =
            QTest::qWaitFor([&] { return http.status() != 0 || http.isClosed(); }, 5000);
        qInfo("%lld MiB sent before the answer (%s)", sent >> 20,
              ended && answered ? "ended" : "still waiting");
    }

private slots:
    // A fresh stack for each attack, so that each one's memory is its own.
    void init() {
        // Qt Test calls init() for each data row as well, so the four oversized requests get a
        // server each. The short request timeout keeps the wait for unfinished requests to
        // seconds.
        m_stack = std::make_unique<DevStack>(
            QStringList{"--no-media", "--request-timeout", QString::number(requestTimeoutSeconds)});
        QVERIFY2(m_stack->start(), qPrintable(m_stack->errorString()));
        m_chatter = std::make_unique<ChatProbe>();
        QVERIFY(m_chatter->enter(m_stack->rtmpUrl().toString() + "chat/lobby", "@probe01"));
    }
    void cleanup() {
        // The probe is finished before its counts are compared, and let go before the server
        // stops, so that the shutdown cannot pass for a lost chat connection.
        QVERIFY(m_chatter->finish());
        qInfo("%d chat lines, back in %lld ms at worst", m_chatter->said(), m_chatter->worstMs());
        QVERIFY(m_chatter->isConnected());
        QCOMPARE(m_chatter->answered(), m_chatter->said());
        m_chatter.reset();
        QVERIFY(m_stack->stop());
    }

    void unfinishedRequestsAreClosed() {
        MemoryPeak memory(m_stack->processId());
        std::vector<std::unique_ptr<RawHttp>> held;
        for (int i = 0; i < 300; ++i) {
            held.push_back(std::make_unique<RawHttp>(port()));
            // Odd connections send a header that breaks off in the middle, even ones send nothing:
            // 150 of each. The host must time out both kinds.
            if (i % 2)
                held.back()->send("GET /check.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
        }
        wellBehavedClientIsAnswered("300 unfinished requests");
        QElapsedTimer clock;
        clock.start();
        // The host's own limit of 1 s plus 10 s of slack, 11 s in all. The clock started after the
        // plain request above, so the printed time leaves out what the connections had already
        // waited.
        const bool allClosed = QTest::qWaitFor(
            [&] {
                return std::all_of(held.cbegin(), held.cend(),
                                   [](const auto& h) { return h->isClosed(); });
            },
            requestTimeoutSeconds * 1000 + 10000);
        const auto open =
            std::count_if(held.cbegin(), held.cend(), [](const auto& h) { return !h->isClosed(); });
        qInfo("unfinished requests closed after %lld ms, %lld still open; peak memory growth %lld "
              "MiB",
              clock.elapsed(), qint64(open), memory.peakGrowthMiB());
        QVERIFY(allClosed);
        QCOMPARE(open, 0);
        // A status of 0 means no status line came: the host is expected to close these connections
        // without a reply.
        QVERIFY(
            std::none_of(held.cbegin(), held.cend(), [](const auto& h) { return h->status(); }));
        wellBehavedClientIsAnswered("the time-outs");
        QVERIFY2(memory.peakGrowthMiB() < growthLimitMiB,
                 qPrintable(QString::number(memory.peakGrowthMiB())));
    }

    void oversizedRequestsAreRefused_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("status");
        QTest::newRow("endless header")
            << QByteArray("GET /check.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Filler: ") << 431;
        QTest::newRow("endless request line") << QByteArray("GET /") << 431;
        // The ready-made request announces an empty body, and the replacement makes that 100 MiB,
        // exactly the amount the test is prepared to push. The refusal should come from the
        // announced length, long before that much has been read.
        QTest::newRow("body larger than any form")
            << RawHttp::request("POST", "/login.php")
                   .replace("Content-Length: 0", "Content-Length: 104857600")
            << 413;
        // A chunked body announces no length, so there is nothing to hold against a limit and the
        // host must ask for one with 411.
        QTest::newRow("body of unknown length")
            << RawHttp::request("POST", "/login.php", {}, "Transfer-Encoding: chunked\r\n") << 411;
    }
    void oversizedRequestsAreRefused() {
        QFETCH(QByteArray, head);
        QFETCH(int, status);
        MemoryPeak memory(m_stack->processId());
        RawHttp http(port());
        pushUntilAnswered(http, head, 100LL << 20);
        wellBehavedClientIsAnswered(QTest::currentDataTag());
        qInfo("peak memory growth %lld MiB", memory.peakGrowthMiB());
        QCOMPARE(http.status(), status);
        QVERIFY2(memory.peakGrowthMiB() < growthLimitMiB,
                 qPrintable(QString::number(memory.peakGrowthMiB())));
    }

    void distinctPathsKeepTheStatisticsSmall() {
        MemoryPeak memory(m_stack->processId());
        // With its padding a path is about 208 bytes, so 20000 of them come to some 4 MB of names.
        // The 64 KiB allowed for the statistics page below has room for roughly 315.
        constexpr int paths = 20000;
        constexpr int connections = 8;
        const QByteArray padding(200, 'x');
        int next = 0;
        // Answers are counted as they come and then forgotten.
        int answered = 0;
        std::vector<std::unique_ptr<RawHttp>> walkers;
        // The counter is shared by the eight connections, so no path is requested twice. Once it
        // reaches 20000 this does nothing and the connections fall idle one by one.
        const auto sendNext = [&](RawHttp& http) {
            if (next < paths)
                http.send(RawHttp::request("GET", "/p/" + QByteArray::number(next++) + padding));
        };
        for (int i = 0; i < connections; ++i) {
            walkers.push_back(std::make_unique<RawHttp>(port()));
            RawHttp& http = *walkers.back();
            QObject::connect(&http.socket(), &QTcpSocket::readyRead, [&] {
                // Each answer is "not found" with its length, so its status
                // line counts it.
                const QByteArray statusLine = "HTTP/1.1 404";
                for (qsizetype n = http.received().count(statusLine); n > 0; --n) {
                    ++answered;
                    sendNext(http);
                }
                http.forget(http.received().lastIndexOf(statusLine) + statusLine.size());
            });
            // Starts this connection's chain: each answer counted above sends the next request, so
            // about eight are under way at a time.
            sendNext(http);
        }
        // An event loop of its own: qWaitFor sleeps between its checks,
        // which would make the walk measure those sleeps.
        QEventLoop loop;
        // Bounds the walk at 60 s. The loop ends the same way on time-out and on success, so the
        // comparison after it is what tells the two apart.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, [&] {
            if (answered == paths)
                loop.quit();
        });
        check.start(5);
        QElapsedTimer clock;
        clock.start();
        loop.exec();
        QCOMPARE(answered, paths);
        const qint64 walkMs = clock.elapsed();
        // Restarted so that the time printed for the statistics page does not include the walk.
        clock.restart();
        const DevStack::Reply stats = m_stack->get("_stats");
        qInfo("%d paths in %lld ms; /_stats %lld bytes in %lld ms; peak memory growth %lld MiB",
              paths, walkMs, qint64(stats.body.size()), clock.elapsed(), memory.peakGrowthMiB());
        QCOMPARE(stats.status, 200);
        QVERIFY2(stats.body.size() < 64 * 1024, qPrintable(QString::number(stats.body.size())));
        QVERIFY2(memory.peakGrowthMiB() < growthLimitMiB,
                 qPrintable(QString::number(memory.peakGrowthMiB())));
        wellBehavedClientIsAnswered("the path walk");
    }
};

QTEST_GUILESS_MAIN(TestStressWebLimits)
#include "tst_stress_web_limits.moc"
