// The live player's client buffer, driven by a scripted media source on a
// clock of the test's own.
#include "ClientBuffer.h"
#include "FlvTags.h"
#include "RtmpMessage.h"

#include <QTest>

using rtmp::ClientBuffer;

namespace {
constexpr quint8 audio = rtmp::RtmpMessage::Audio;
constexpr quint8 video = rtmp::RtmpMessage::Video;

ClientBuffer::Media videoFrame(quint32 timestamp, bool key) {
    return {video, timestamp, QByteArray::fromHex(key ? "1701000000" : "2701000000") + "x"};
}
ClientBuffer::Media avcConfig() {
    return {video, 0, QByteArray::fromHex("1700000000014d")};
}
ClientBuffer::Media aacFrame(quint32 timestamp) {
    return {audio, timestamp, QByteArray::fromHex("af01") + "a"};
}

// What the buffer did, as the player sees it.
struct Trace {
    QStringList statuses;     // "Full@<now>:<length>", "Empty@<now>"
    QList<quint32> released;  // timestamps, in release order
    QList<qint64> releasedAt; // the clock at each release
    QList<bool> releasedConfig;
};

// Steps the clock 10 ms at a time from `from` to `to`, handing the buffer
// every scripted message whose arrival time has come.
struct Source {
    ClientBuffer buffer;
    QList<QPair<qint64, ClientBuffer::Media>> script; // arrival time, message
    Trace trace;
    qint64 now = 0;

    void runUntil(qint64 to) {
        for (; now <= to; now += 10) {
            while (!script.isEmpty() && script.first().first <= now) {
                buffer.push(script.takeFirst().second, now);
            }
            if (buffer.takeFull(now)) {
                trace.statuses.append(QString("Full@%1:%2").arg(now).arg(buffer.length(now)));
            }
            while (auto media = buffer.takeDue(now)) {
                trace.released.append(media->timestamp);
                trace.releasedAt.append(now);
                trace.releasedConfig.append(rtmp::isSequenceHeader(media->type, media->payload));
            }
            if (buffer.takeEmpty()) {
                trace.statuses.append(QString("Empty@%1").arg(now));
            }
        }
    }
    // A live publisher: 25 video frames a second (a key frame every
    // `keyEvery` ms) and audio every 23 ms, each arriving `delay` after it
    // was stamped plus `offset` on the arrival clock.
    void live(quint32 from, quint32 to, qint64 offset, int keyEvery = 1000) {
        for (quint32 t = from; t < to; t += 40) {
            script.append({t + offset, videoFrame(t, t % keyEvery == 0)});
        }
        for (quint32 t = from; t < to; t += 23) {
            script.append({t + offset, aacFrame(t)});
        }
        std::stable_sort(script.begin(), script.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
};
} // namespace

class TestClientBuffer : public QObject {
    Q_OBJECT

private slots:
    // Nothing plays until the buffer time is held; then media leaves in
    // timestamp order on a clock started at Full.
    void fillsThenPlaysOnTime_data() {
        QTest::addColumn<quint32>("bufferTime");
        QTest::newRow("2 s") << 2000u;
        QTest::newRow("100 ms") << 100u;
    }
    void fillsThenPlaysOnTime() {
        QFETCH(quint32, bufferTime);
        Source source;
        source.buffer.setBufferTime(bufferTime);
        source.live(0, 6000, 0);
        source.runUntil(bufferTime - 10);
        QVERIFY(source.trace.released.isEmpty());
        QVERIFY(source.trace.statuses.isEmpty());
        source.runUntil(5000);
        // Full as soon as the held timestamps span the buffer time.
        QCOMPARE(source.trace.statuses.size(), 1);
        const QString full = source.trace.statuses.first();
        const int at = full.section('@', 1).section(':', 0, 0).toInt();
        QVERIFY2(full.section(':', 1).toUInt() >= bufferTime && at < int(bufferTime) + 40,
                 qPrintable(full));
        auto sorted = source.trace.released;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(source.trace.released, sorted);
        for (qsizetype i = 0; i < source.trace.released.size(); ++i) {
            const qint64 late = source.trace.releasedAt[i] - source.trace.released[i] - at;
            QVERIFY2(late >= 0 && late < 10, qPrintable(QString::number(late)));
        }
        QVERIFY(source.buffer.length(source.now) >= bufferTime - 50);
    }

    // A publisher that stalls drains the buffer (Empty once), and the
    // buffer fills again before playing resumes (Full again).
    void runsDryAndRefills() {
        Source source;
        source.buffer.setBufferTime(2000);
        source.live(0, 3000, 0);
        source.live(8000, 12000, 0);
        source.runUntil(12000);
        QCOMPARE(source.trace.statuses.size(), 3);
        QVERIFY(source.trace.statuses[0].startsWith("Full@2000:"));
        // The last media of the first run, stamped about 2990, plays at 4990.
        QCOMPARE(source.trace.statuses[1], QString("Empty@4990"));
        QVERIFY2(source.trace.statuses[2].startsWith("Full@10000:"),
                 qPrintable(source.trace.statuses[2]));
        QCOMPARE(source.trace.released.first(), 0u);
    }

    // A burst (a server that sends what piled up) shows in the length at
    // Full, which is what the backlog rule reads.
    void burstShowsAsBacklogAtFull() {
        Source source;
        source.buffer.setBufferTime(2000);
        source.live(0, 8000, -8000); // 8 s of media arrives at once
        source.runUntil(0);
        QCOMPARE(source.trace.statuses.size(), 1);
        const int length = source.trace.statuses.first().section(':', 1).toInt();
        QVERIFY2(length > 6000, qPrintable(source.trace.statuses.first()));
    }

    // With a maximum, a backlog is cut from the oldest end to a key frame,
    // keeping the decoder configuration, so the delay to live is bounded.
    void maximumDropsOldestToKeyFrame() {
        Source source;
        source.buffer.setBufferTime(2000);
        source.buffer.setMaxBufferTime(3000);
        source.live(0, 8000, -8000);
        source.script.prepend({-8000, avcConfig()});
        source.runUntil(0);
        QVERIFY(!source.trace.released.isEmpty());
        QVERIFY(source.trace.releasedConfig.first());
        // The first picture after the cut is the key frame at 5000: the
        // newest media is stamped 7990, 3000 is the most kept.
        const qsizetype firstVideo = source.trace.releasedConfig.indexOf(false);
        QCOMPARE(source.trace.released[firstVideo], 5000u);
        QVERIFY(source.buffer.length(source.now) <= 3000);
        QVERIFY(!source.trace.released.contains(4960u));
    }

    // Without a key frame inside the maximum, nothing is cut: the picture
    // would break.
    void maximumWaitsForKeyFrame() {
        Source source;
        source.buffer.setBufferTime(100);
        source.buffer.setMaxBufferTime(1000);
        source.live(0, 4000, -4000, 100000); // one key frame, at 0
        source.runUntil(0);
        QCOMPARE(source.trace.released.first(), 0u);
        QVERIFY(source.buffer.length(0) > 3000);
    }

    // A publisher that starts again stamps from 0; the buffer keeps one
    // rising timeline instead of taking that for old media.
    void publisherRestartContinuesTimeline() {
        Source source;
        source.buffer.setBufferTime(500);
        source.live(0, 5000, 0);
        for (quint32 t = 0; t < 3000; t += 40) {
            source.script.append({5000 + t, videoFrame(t, t % 1000 == 0)});
        }
        source.runUntil(8000);
        auto sorted = source.trace.released;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(source.trace.released, sorted);
        QVERIFY(source.buffer.length(source.now) <= 600);
        QVERIFY(source.trace.released.size() > 300);
    }

    // A peer cannot make the buffer hold more than its byte limit.
    void heldBytesStayBounded() {
        ClientBuffer buffer;
        buffer.setBufferTime(1000000);
        const QByteArray big(1024 * 1024, 'x');
        for (quint32 t = 0; t < 100; ++t) {
            buffer.push({video, t * 40, QByteArray::fromHex("27010000") + big}, 0);
        }
        QVERIFY(buffer.heldBytes() <= ClientBuffer::maxHeldBytes);
    }

    void clearStartsOver() {
        Source source;
        source.buffer.setBufferTime(200);
        source.live(0, 1000, 0);
        source.runUntil(500);
        source.buffer.clear();
        QCOMPARE(source.buffer.length(source.now), 0u);
        QVERIFY(!source.buffer.isPlaying());
        QVERIFY(!source.buffer.takeEmpty());
    }
};

QTEST_APPLESS_MAIN(TestClientBuffer)
#include "tst_client_buffer.moc"
