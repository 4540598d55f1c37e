// Publishing on a link too slow for the stream: the backlog in media time,
// and the publisher against nginx-rtmp behind a relay that stops reading.
#include "DesktopCameraPublisher.h"
#include "SendBacklog.h"
#include "StreamPublisher.h"
#include "support/FfmpegTools.h"
#include "support/NginxRtmp.h"
#include "support/ThrottledRelay.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <atomic>

using media::SendBacklog;
using media::StreamPublisher;

namespace {
using Sent = QList<QPair<quint32, int>>; // timestamp, body bytes

qint64 wire(const Sent& sent, qsizetype from) {
    qint64 bytes = 0;
    for (qsizetype i = from; i < sent.size(); ++i) {
        bytes += SendBacklog::wireBytes(sent[i].second);
    }
    return bytes;
}

// Lines of a category in the log, counted while it lives.
class LogCounter {
public:
    explicit LogCounter(QString needle)
        : m_needle(std::move(needle)) {
        s_current = this;
        m_previous = qInstallMessageHandler(handler);
    }
    ~LogCounter() {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    int count() const { return m_count; }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (s_current && text.contains(s_current->m_needle)) {
            ++s_current->m_count;
        }
        s_current->m_previous(type, context, text);
    }
    static inline LogCounter* s_current = nullptr;
    QString m_needle;
    QtMessageHandler m_previous = nullptr;
    std::atomic<int> m_count = 0; // lines may come from any thread
};

// ffprobe reading the stream from the server: every packet's kind, time
// and key flag, for `streamSeconds` of stream time.
struct Viewer {
    struct Packet {
        bool video;
        double seconds;
        bool keyFrame;
    };
    QProcess ffprobe;
    QList<Packet> packets;

    Viewer(const QString& url, int streamSeconds) {
        ffprobe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        ffprobe.start("ffprobe", {"-hide_banner", "-loglevel", "error", "-read_intervals",
                                  QStringLiteral("%+%1").arg(streamSeconds), "-show_entries",
                                  "packet=codec_type,pts_time,flags", "-of", "csv=p=0", url});
    }
    ~Viewer() { stopProcess(ffprobe); }
    bool finish(int timeoutMs) {
        if (!QTest::qWaitFor([this] { return ffprobe.state() == QProcess::NotRunning; },
                             timeoutMs)) {
            return false;
        }
        for (const QByteArray& line : ffprobe.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> fields = line.trimmed().split(',');
            if (fields.size() >= 3) {
                packets.append(
                    {fields[0] == "video", fields[1].toDouble(), fields[2].startsWith('K')});
            }
        }
        return true;
    }
    // The longest pause between packets of a kind, and the packet after it.
    std::pair<double, qsizetype> longestGap(bool video) const {
        std::pair<double, qsizetype> gap{0, -1};
        qsizetype previous = -1;
        for (qsizetype i = 0; i < packets.size(); ++i) {
            if (packets[i].video != video) {
                continue;
            }
            if (previous >= 0 && packets[i].seconds - packets[previous].seconds > gap.first) {
                gap = {packets[i].seconds - packets[previous].seconds, i};
            }
            previous = i;
        }
        return gap;
    }
};
} // namespace

class TestStreamPublisher : public QObject {
    Q_OBJECT

private slots:
    // What still waits is the tail of what was sent; its span in media
    // time is the newest timestamp less the oldest one not fully out.
    void backlogInMediaTime_data() {
        QTest::addColumn<Sent>("sent");
        QTest::addColumn<qint64>("queued");
        QTest::addColumn<qint64>("waitingMs");
        const Sent three{{0, 5000}, {500, 300}, {1200, 9000}};
        QTest::newRow("all out") << three << qint64(0) << qint64(0);
        QTest::newRow("all waiting") << three << wire(three, 0) << qint64(1200);
        QTest::newRow("first out") << three << wire(three, 1) << qint64(700);
        QTest::newRow("second partly out") << three << wire(three, 2) + 1 << qint64(700);
        QTest::newRow("only the newest") << three << wire(three, 2) << qint64(0);
        QTest::newRow("more queued than media") << three << wire(three, 0) + 50 << qint64(1200);
    }
    void backlogInMediaTime() {
        QFETCH(Sent, sent);
        QFETCH(qint64, queued);
        QFETCH(qint64, waitingMs);
        SendBacklog backlog;
        for (const auto& [timestamp, bytes] : sent) {
            backlog.sent(timestamp, bytes);
        }
        QCOMPARE(backlog.waitingMs(queued), waitingMs);
        // What went out is forgotten: the link catching up empties it.
        QCOMPARE(backlog.waitingMs(0), qint64(0));
        QCOMPARE(backlog.waitingMs(wire(sent, 0)), qint64(0));
    }

    // The uplink stops taking data for a while: video waits (one log line),
    // the sound goes on, the connection stays, and pictures come back
    // starting with a key frame.
    void stalledLinkDropsVideoAndKeepsSound() {
        if (const QString why = NginxRtmp::unavailableReason(); !why.isEmpty()) {
            QSKIP(qPrintable(why));
        }
        if (!haveFfmpeg()) {
            QSKIP("ffprobe is not installed");
        }
        NginxRtmp nginx;
        QString error;
        QVERIFY2(nginx.start(&error), qPrintable(error));
        ThrottledRelay relay;
        QVERIFY(relay.listen(nginx.port()));

        DesktopCameraPublisher publisher(DesktopCameraPublisher::testPatternChoice);
        QSignalSpy status(&publisher, &CameraPublisher::status);
        PublisherParameters parameters;
        parameters.videoBitRate = 400000;
        publisher.setParameters(parameters);
        LogCounter slowLines(QStringLiteral("the link is too slow"));
        publisher.start(QStringLiteral("rtmp://127.0.0.1:%1/live").arg(relay.port()), "uplink",
                        QRect());
        QTRY_VERIFY_WITH_TIMEOUT(publisher.isPublishing(), 15000);
        // The stream's writes take none of this thread: it tells on its
        // connection's thread, and is counted here.
        const StreamPublisher* stream = &publisher.stream();
        QVERIFY(stream->thread() != QThread::currentThread());
        int dropStarted = 0;
        QList<qint64> dropEnded;
        connect(stream, &StreamPublisher::videoDropStarted, &publisher, [&] { ++dropStarted; });
        connect(stream, &StreamPublisher::videoDropEnded, &publisher,
                [&](qint64 dropped) { dropEnded.append(dropped); });

        Viewer viewer(nginx.url("live/uplink"), 16);
        QTest::qWait(3000);
        relay.pause();
        QTRY_VERIFY_WITH_TIMEOUT(dropStarted == 1, 30000);
        QVERIFY(stream->isDroppingVideo());
        QTest::qWait(3000);
        relay.resume();
        QTRY_VERIFY_WITH_TIMEOUT(dropEnded.count() == 1, 15000);
        QTest::qWait(2000);

        QVERIFY(publisher.isPublishing());
        for (const auto& s : status) {
            QVERIFY(s.first().toString() != CameraPublisher::closedStatus);
        }
        QCOMPARE(dropStarted, 1);
        QCOMPARE(slowLines.count(), 1);
        QVERIFY(dropEnded.first() > 10);

        // The viewer's picture paused while its sound went on, and came
        // back with a key frame.
        QVERIFY(viewer.finish(30000));
        const auto [videoGap, resumedAt] = viewer.longestGap(true);
        QVERIFY2(videoGap > 2, qPrintable(QString::number(videoGap)));
        QVERIFY(viewer.packets[resumedAt].keyFrame);
        const auto [soundGap, soundAt] = viewer.longestGap(false);
        QVERIFY2(soundAt >= 0 && soundGap < 0.3, qPrintable(QString::number(soundGap)));
        publisher.stop();
    }
};

QTEST_MAIN(TestStreamPublisher)
#include "tst_stream_publisher.moc"
