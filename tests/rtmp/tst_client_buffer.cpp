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
    QList<quint8> releasedType;
};

// Steps the clock 10 ms at a time from `from` to `to`, handing the buffer
// every scripted message whose arrival time has come, one by one.
struct Source {
    ClientBuffer buffer;
    QList<QPair<qint64, ClientBuffer::Media>> script; // arrival time, message
    Trace trace;
    qint64 now = 0;

    // As the stream does: after each message, and when its timer fires.
    void runUntil(qint64 to) {
        for (; now <= to; now += 10) {
            while (!script.isEmpty() && script.first().first <= now) {
                buffer.push(script.takeFirst().second, now);
                release();
            }
            release();
        }
    }
    void release() {
        if (buffer.takeFull(now)) {
            trace.statuses.append(QString("Full@%1:%2").arg(now).arg(buffer.length(now)));
        }
        while (auto media = buffer.takeDue(now)) {
            trace.released.append(media->timestamp);
            trace.releasedAt.append(now);
            trace.releasedConfig.append(rtmp::isSequenceHeader(media->type, media->payload));
            trace.releasedType.append(media->type);
        }
        if (buffer.takeEmpty()) {
            trace.statuses.append(QString("Empty@%1").arg(now));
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
    // timestamp order on a clock started at Full, the buffer time behind
    // the newest message.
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
        // Full as soon as the held timestamps span the buffer time; what
        // is held then is the buffer time less what the filling message
        // came late by on the 10 ms steps of the run.
        QCOMPARE(source.trace.statuses.size(), 1);
        const QString full = source.trace.statuses.first();
        const int at = full.section('@', 1).section(':', 0, 0).toInt();
        QVERIFY2(full.section(':', 1).toUInt() + 10 >= bufferTime && at < int(bufferTime) + 40,
                 qPrintable(full));
        auto sorted = source.trace.released;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(source.trace.released, sorted);
        // Each message leaves the buffer time after it arrived (what is
        // older than that at Full, at once): the play clock runs the buffer
        // time behind the newest message, not behind the oldest. Arrival
        // and release both fall on the 10 ms steps of the run.
        for (qsizetype i = 0; i < source.trace.released.size(); ++i) {
            const qint64 due = std::max<qint64>(source.trace.released[i] + bufferTime, at);
            const qint64 late = source.trace.releasedAt[i] - due;
            QVERIFY2(late >= 0 && late < 20, qPrintable(QString::number(late)));
        }
        QVERIFY(source.buffer.length(source.now) >= bufferTime - 50);
    }

    // The message that fills the buffer may come late (the event loop was
    // busy, here for 160 ms just before it): its delay must not stay on,
    // so what arrives on time afterwards leaves the buffer time after its
    // arrival.
    void lateFillingMessageAddsNoDelay() {
        Source source;
        source.buffer.setBufferTime(2000);
        source.live(0, 6000, 0);
        for (auto& [arrival, media] : source.script) {
            if (arrival > 1900 && arrival < 2060) {
                arrival = 2060;
            }
        }
        source.runUntil(6000);
        QCOMPARE(source.trace.statuses.size(), 1);
        QVERIFY2(source.trace.statuses[0].startsWith("Full@2060:"),
                 qPrintable(source.trace.statuses[0]));
        for (qsizetype i = 0; i < source.trace.released.size(); ++i) {
            const quint32 stamp = source.trace.released[i];
            if (stamp >= 2100) {
                const qint64 late = source.trace.releasedAt[i] - (stamp + 2000);
                QVERIFY2(late >= 0 && late < 10,
                         qPrintable(QString("%1 released %2 ms late").arg(stamp).arg(late)));
            }
        }
    }

    // On a link slower than the stream every message comes later than the
    // one before it, here 2 s of media in 3 s; playing starts at most
    // 100 ms ahead of the buffer time behind the newest, so what was
    // buffered still plays.
    void slowLinkKeepsItsBuffer() {
        Source source;
        source.buffer.setBufferTime(2000);
        source.live(0, 4000, 0);
        for (auto& [arrival, media] : source.script) {
            arrival = arrival * 3 / 2;
        }
        source.runUntil(3100);
        QCOMPARE(source.trace.statuses.size(), 1);
        const int atFull = source.trace.statuses[0].section(':', 1).toInt();
        QVERIFY2(atFull >= 1900, qPrintable(source.trace.statuses[0]));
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

    // After a stall the server sends what piled up as a burst; it arrives
    // message by message, so the buffer is full as soon as the buffer
    // time is held, and the backlog shows only in the length while
    // playing, which is where the player looks for it.
    void burstAfterStallShowsWhilePlaying() {
        Source source;
        source.buffer.setBufferTime(2000);
        source.live(0, 3000, 0);
        source.live(3000, 13000, 0);
        for (auto& [arrival, media] : source.script) {
            // Nothing gets through for 10 s; then all of it, one by one.
            if (media.timestamp >= 3000) {
                arrival = 13000;
            }
        }
        source.runUntil(12990);
        QCOMPARE(source.trace.statuses.size(), 2);
        QVERIFY(source.trace.statuses[0].startsWith("Full@2000:"));
        QVERIFY(source.trace.statuses[1].startsWith("Empty@"));
        source.runUntil(13000);
        QCOMPARE(source.trace.statuses.size(), 3);
        const int atFull = source.trace.statuses[2].section(':', 1).toInt();
        QVERIFY2(atFull >= 2000 && atFull < 2100, qPrintable(source.trace.statuses[2]));
        QVERIFY(source.buffer.isPlaying());
        QVERIFY2(source.buffer.length(source.now) > 6000,
                 qPrintable(QString::number(source.buffer.length(source.now))));
    }

    // With a maximum, a backlog is cut from the oldest end to a key frame,
    // keeping the decoder configuration, so the delay to live is bounded.
    // A burst arriving message by message is cut as it comes, at key
    // frames only, so no picture breaks.
    void maximumDropsOldestToKeyFrame() {
        Source source;
        source.buffer.setBufferTime(2000);
        source.buffer.setMaxBufferTime(3000);
        source.live(0, 8000, -8000);
        source.script.prepend({-8000, avcConfig()});
        source.runUntil(0);
        QVERIFY(!source.trace.released.isEmpty());
        QVERIFY(source.trace.releasedConfig.first());
        for (qsizetype i = 1; i < source.trace.released.size(); ++i) {
            if (source.trace.releasedType[i] == video) {
                QCOMPARE(source.trace.released[i] % 1000, 0u);
            }
        }
        QVERIFY(source.buffer.length(source.now) <= 3000);
        // The newest media is stamped 7990, 3000 is the most kept: the
        // pictures go on at the key frame at 5000.
        source.runUntil(40);
        QVERIFY(source.trace.released.contains(5000u));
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

    // Stamps that start over, wrap or step back stay on one rising
    // timeline: media leaves in order, playing goes on, and the length
    // stays what is held.
    void timelineStaysRising_data() {
        QTest::addColumn<quint32>("firstStamp");
        QTest::addColumn<quint32>("firstSpan");
        QTest::addColumn<quint32>("secondStamp"); // where the stamps go on after firstSpan
        QTest::newRow("publisher starts again at 0") << 0u << 5000u << 0u;
        QTest::newRow("stamps wrap at 2^32") << quint32(-3000) << 5000u << 2000u;
        // A jump forward early in the stream is a new timeline; late audio
        // of it then lands before the first media.
        QTest::newRow("step back after a jump forward") << 0u << 120u << 60000u;
    }
    void timelineStaysRising() {
        QFETCH(quint32, firstStamp);
        QFETCH(quint32, firstSpan);
        QFETCH(quint32, secondStamp);
        Source source;
        source.buffer.setBufferTime(500);
        for (quint32 t = 0; t < firstSpan; t += 40) {
            source.script.append({t, videoFrame(firstStamp + t, t % 1000 == 0)});
        }
        for (quint32 t = 0; t < 3000; t += 40) {
            source.script.append({firstSpan + t, videoFrame(secondStamp + t, t % 1000 == 0)});
            source.script.append({firstSpan + t, aacFrame(secondStamp + t - 200)}); // 200 ms late
        }
        source.runUntil(firstSpan + 3000);
        const auto serialLess = [](quint32 a, quint32 b) { return qint32(a - b) < 0; };
        QVERIFY(
            std::is_sorted(source.trace.released.begin(), source.trace.released.end(), serialLess));
        QVERIFY2(source.buffer.length(source.now) <= 700,
                 qPrintable(QString::number(source.buffer.length(source.now))));
        QVERIFY2(source.trace.statuses.size() == 1, qPrintable(source.trace.statuses.join(' ')));
        QVERIFY(source.trace.released.size() > 100);
    }

    // Whatever a peer sends, what the buffer holds stays under its bounds
    // in cost and count, the newest sequence header stays, and messages a
    // decoder cannot use are not held.
    void heldMediaStaysBounded_data() {
        QTest::addColumn<quint8>("type");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("count");
        QTest::addColumn<qsizetype>("mostHeld");
        const QByteArray big(1024 * 1024, 'x');
        QTest::newRow("1 MiB pictures")
            << video << QByteArray::fromHex("2701000000") + big << 100 << qsizetype(31);
        QTest::newRow("one-byte AAC frames")
            << audio << QByteArray::fromHex("af0100") << 300000 << ClientBuffer::maxHeldMessages;
        QTest::newRow("sequence headers")
            << video << avcConfig().payload << 50000 << ClientBuffer::maxHeldMessages;
        QTest::newRow("empty") << audio << QByteArray() << 1000 << qsizetype(0);
        QTest::newRow("headers without data")
            << audio << QByteArray::fromHex("af01") << 1000 << qsizetype(0);
        QTest::newRow("end of sequence")
            << video << QByteArray::fromHex("1702000000") << 1000 << qsizetype(0);
        QTest::newRow("broken headers")
            << video << QByteArray::fromHex("1709000000ff") << 1000 << qsizetype(0);
    }
    void heldMediaStaysBounded() {
        QFETCH(quint8, type);
        QFETCH(QByteArray, payload);
        QFETCH(int, count);
        QFETCH(qsizetype, mostHeld);
        ClientBuffer buffer;
        buffer.setBufferTime(1000000);
        for (int i = 0; i < count; ++i) {
            buffer.push({type, quint32(i), payload}, 0);
            QVERIFY(buffer.heldBytes() <= ClientBuffer::maxHeldBytes);
            QVERIFY(buffer.heldMessages() <= mostHeld);
        }
        QCOMPARE(buffer.heldMessages() == 0, mostHeld == 0);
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
