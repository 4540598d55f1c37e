// A hostile media server on loopback floods the real player (BroadcastPlayer
// with its connection, stream, buffer and presenter) with media messages
// that cost it more than they carry: tiny messages by the million, stamps
// that jump back and forth. The player's memory stays bounded and comes
// back when it closes, and the window's thread keeps answering meanwhile.
#include "PlayerRig.h"
#include "ResidentMemory.h"
#include "ScriptedMediaServer.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

#include <malloc.h>

using namespace rtmp;

namespace {
constexpr qint64 allowedGrowth = 100 * 1024 * 1024;
constexpr qint64 allowedAfterClose = 20 * 1024 * 1024;
// The window must answer input this soon while the flood runs; it waited
// for the whole flood before.
constexpr qint64 allowedGapMs = 100;

// What the flood sends: `count` audio messages on the played stream,
// message i stamped stamp(i).
struct Flood {
    QByteArray payload;
    qint64 count = 0;
    quint32 (*stamp)(qint64 i) = nullptr;
};

// Writes the flood as fast as the player takes it, keeping about a
// megabyte waiting to be sent. It runs with its server on a thread of its
// own, so the player's thread does only the player's work.
class Flooder : public QObject {
public:
    explicit Flooder(Flood flood)
        : m_flood(std::move(flood)) {
        // A child, so that it moves to the flood's thread with us.
        m_server->setParent(this);
        m_server->onPlay = [this] {
            connect(m_server->socket(), &QTcpSocket::bytesWritten, this, &Flooder::pump);
            pump();
        };
    }
    quint16 listen() { return m_server->listen(); }
    qint64 sent() const { return m_sent.load(); }
    bool finished() const { return m_sent.load() >= m_flood.count; }

private:
    void pump() {
        while (m_server->bytesToWrite() < 1024 * 1024 && !finished()) {
            QByteArray batch;
            for (int i = 0; i < 4096 && !finished(); ++i) {
                batch += m_server->encodeMedia(RtmpMessage::Audio, m_flood.stamp(m_sent.load()),
                                               m_flood.payload);
                ++m_sent;
            }
            m_server->write(batch);
        }
    }

    Flood m_flood;
    ScriptedMediaServer* m_server = new ScriptedMediaServer;
    std::atomic<qint64> m_sent{0};
};

// The longest wait of a 10 ms timer on this thread: how long input would
// have waited for the window.
class AnswerTime : public QObject {
public:
    AnswerTime() {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this,
                [this] { m_worstMs = std::max(m_worstMs, m_clock.restart() - 10); });
        m_clock.start();
        m_timer.start(10);
    }
    qint64 worstMs() const { return m_worstMs; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_worstMs = 0;
};

quint32 sameStamp(qint64) {
    return 0;
}
quint32 backAndForth(qint64 i) {
    return i % 2 ? 0 : 900;
}
} // namespace

Q_DECLARE_METATYPE(Flood)

class TestHostileMedia : public QObject {
    Q_OBJECT

private slots:
    void floodsStayBounded_data() {
        QTest::addColumn<Flood>("flood");
        // 2 bytes each on the wire; nothing a decoder can use.
        QTest::newRow("4M one-byte messages") << Flood{QByteArray("\xAF", 1), 4000000, sameStamp};
        // A whole AAC header and one byte of data each.
        QTest::newRow("3M three-byte AAC frames")
            << Flood{QByteArray("\xAF\x01\x00", 3), 3000000, sameStamp};
        // Each stamp lands 900 ms behind the one before it, or ahead again.
        QTest::newRow("150k stamps back and forth")
            << Flood{QByteArray("\xAF\x01\x00", 3), 150000, backAndForth};
    }
    void floodsStayBounded() {
        QFETCH(Flood, flood);
        qputenv("QT_LOGGING_RULES", "brizzolan.*.info=false");
        QThread thread;
        thread.start();
        auto* server = new Flooder(flood);
        server->moveToThread(&thread);
        quint16 port = 0;
        QMetaObject::invokeMethod(
            server, [&] { port = server->listen(); }, Qt::BlockingQueuedConnection);
        QVERIFY(port != 0);

        // What earlier rows freed must not pass for this row's growth.
        malloc_trim(0);
        const qint64 before = residentBytes();
        qint64 peak = before;
        qint64 worstWaitMs = 0;
        {
            PlayerRig viewer(QStringLiteral("rtmp://127.0.0.1:%1/live").arg(port));
            QElapsedTimer clock;
            clock.start();
            viewer.watch(QStringLiteral("flooder"));
            AnswerTime answers;
            QTimer sampler;
            QObject::connect(&sampler, &QTimer::timeout,
                             [&] { peak = std::max(peak, residentBytes()); });
            sampler.start(50);
            QVERIFY(QTest::qWaitFor([&] { return server->finished(); }, 90000));
            // What was sent is still on its way through the player.
            QTest::qWait(500);
            peak = std::max(peak, residentBytes());
            qInfo("%s: %lld messages in %lld ms; memory grew by %lld MiB at most; the window "
                  "waited %lld ms at most",
                  QTest::currentDataTag(), server->sent(), clock.elapsed(), (peak - before) >> 20,
                  answers.worstMs());
            worstWaitMs = answers.worstMs();
            viewer.player->closeCam();
        }
        QMetaObject::invokeMethod(server, &QObject::deleteLater);
        thread.quit();
        thread.wait();
        QTest::qWait(200);
        const qint64 after = residentBytes();
        qInfo("%s: %lld MiB more than before the player opened, after it closed",
              QTest::currentDataTag(), (after - before) >> 20);
        QVERIFY2(worstWaitMs <= allowedGapMs,
                 qPrintable(QString("the window waited %1 ms").arg(worstWaitMs)));
        QVERIFY2(peak - before <= allowedGrowth,
                 qPrintable(QString("grew by %1 MiB").arg((peak - before) >> 20)));
        QVERIFY2(
            after - before <= allowedAfterClose,
            qPrintable(QString("%1 MiB still held after closing").arg((after - before) >> 20)));
    }
};

QTEST_MAIN(TestHostileMedia)
#include "tst_hostile_media.moc"
