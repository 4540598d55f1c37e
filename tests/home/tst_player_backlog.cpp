// The player against a scripted media server that stalls: what piled up
// meanwhile comes as a burst, message by message, after the buffer was
// full. The player holds the backlog for a moment only, then plays the
// name again with the bounded buffer, as it does at a full buffer.
#include "NetStream.h"
#include "PlayerRig.h"
#include "ScriptedMediaServer.h"

#include <QTest>
#include <QTimer>

using rtmp::RtmpMessage;

namespace {
// 25 pictures a second, a key frame each second, and sound every 23 ms,
// as media messages stamped from `from` to `to`.
void sendLive(ScriptedMediaServer& server, quint32 from, quint32 to) {
    QByteArray bytes;
    for (quint32 t = from; t < to; ++t) {
        if (t % 40 == 0) {
            const QByteArray picture = QByteArray::fromHex(t % 1000 ? "2701000000" : "1701000000");
            bytes += server.encodeMedia(RtmpMessage::Video, t, picture + "picture");
        }
        if (t % 23 == 0) {
            bytes += server.encodeMedia(RtmpMessage::Audio, t, QByteArray::fromHex("af01") + "a");
        }
    }
    server.write(bytes);
}
} // namespace

class TestPlayerBacklog : public QObject {
    Q_OBJECT

private slots:
    // Before the rule, the player kept the backlog as its delay for good.
    void backlogAfterFullPlaysAgain_data() {
        QTest::addColumn<quint32>("burstMs");
        QTest::addColumn<int>("plays");
        QTest::newRow("3 s burst: within the bound") << 3000u << 1;
        QTest::newRow("8 s burst: a backlog") << 8000u << 2;
    }
    void backlogAfterFullPlaysAgain() {
        QFETCH(quint32, burstMs);
        QFETCH(int, plays);
        qputenv("QT_LOGGING_RULES", "brizzolan.*.info=false;brizzolan.media.*=false");
        ScriptedMediaServer server;
        QVERIFY(server.listen() != 0);
        // Live for 2.5 s, so that the buffer is full and plays.
        quint32 sent = 0;
        QTimer live;
        QObject::connect(&live, &QTimer::timeout, [&] {
            sendLive(server, sent, sent + 100);
            sent += 100;
        });
        server.onPlay = [&] {
            if (server.plays() == 1) {
                live.start(100);
            }
        };

        PlayerRig viewer(server.url());
        QCOMPARE(viewer.watch(QStringLiteral("stalling")), BroadcastPlayer::Tap::OpenPlayer);
        const BroadcastPlayer& player = *viewer.player;
        QTRY_VERIFY_WITH_TIMEOUT(!player.spinnerShown() && sent >= 2500, 10000);
        live.stop();
        QCOMPARE(server.plays(), 1);

        // The stall's end: what piled up, in one go.
        sendLive(server, sent, sent + burstMs);
        QTest::qWait(4 * BroadcastPlayer::backlogCheckMs);
        QCOMPARE(server.plays(), plays);
        QVERIFY(player.playStream());
        if (plays > 1) {
            QCOMPARE(player.playStream()->maxBufferTime(), BroadcastPlayer::maxBufferTimeMs);
        }
    }

    // A stall shorter than the backlog: the buffer runs dry, and the burst
    // after it must not stay as delay, though it holds under 6 s.
    void burstAfterAnEmptyBufferIsBounded() {
        qputenv("QT_LOGGING_RULES", "brizzolan.*.info=false;brizzolan.media.*=false");
        ScriptedMediaServer server;
        QVERIFY(server.listen() != 0);
        quint32 sent = 0;
        QTimer live;
        QObject::connect(&live, &QTimer::timeout, [&] {
            sendLive(server, sent, sent + 100);
            sent += 100;
        });
        server.onPlay = [&] { live.start(100); };

        PlayerRig viewer(server.url());
        QCOMPARE(viewer.watch(QStringLiteral("stalling")), BroadcastPlayer::Tap::OpenPlayer);
        const BroadcastPlayer& player = *viewer.player;
        QTRY_VERIFY_WITH_TIMEOUT(!player.spinnerShown() && sent >= 2500, 10000);
        live.stop();
        QTRY_COMPARE_WITH_TIMEOUT(player.playStream()->bufferLength(), 0u, 10000);
        QCOMPARE(player.playStream()->maxBufferTime(), BroadcastPlayer::maxBufferTimeMs);

        sendLive(server, sent, sent + 5000);
        QTRY_VERIFY_WITH_TIMEOUT(player.playStream()->bufferLength() > 0, 5000);
        QTest::qWait(4 * BroadcastPlayer::backlogCheckMs);
        QVERIFY2(player.playStream()->bufferLength() <= BroadcastPlayer::maxBufferTimeMs,
                 qPrintable(QString::number(player.playStream()->bufferLength())));
        QCOMPARE(server.plays(), 1);
    }
};

QTEST_MAIN(TestPlayerBacklog)
#include "tst_player_backlog.moc"
