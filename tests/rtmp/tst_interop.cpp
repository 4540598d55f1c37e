// Our client against nginx-rtmp, ffmpeg and ffprobe, and rtmpdump against
// our server: peers nobody here wrote.
#include "NetConnection.h"
#include "NetStream.h"
#include "RtmpServer.h"
#include "ServerConnection.h"
#include "support/FfmpegTools.h"
#include "support/NginxRtmp.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace rtmp;

namespace {
// Records status codes in arrival order, so a test can compare the whole sequence and not just
// look for one code. The lambdas hold this pointer with no context object to cut the connection,
// so a log must not be copied or moved once watch() has been called.
struct StatusLog {
    QStringList codes;
    void watch(NetConnection* c) {
        QObject::connect(c, &NetConnection::status,
                         [this](const QString& code, const AmfValue&) { codes.append(code); });
    }
    void watch(NetStream* s) {
        QObject::connect(s, &NetStream::status,
                         [this](const QString& code, const AmfValue&) { codes.append(code); });
    }
};
} // namespace

// The tests share one nginx, started before the first of them and stopped after the last, and each
// makes its own connections. The rtmpdump test talks to an RtmpServer in this process instead, yet
// it too is skipped when nginx cannot be had.
class TestInterop : public QObject {
    Q_OBJECT

    NginxRtmp m_nginx;

private slots:
    // A skip or a failure here keeps Qt Test from running the test functions, so none of them
    // checks for nginx again.
    void initTestCase() {
        const QString reason = NginxRtmp::unavailableReason();
        if (!reason.isEmpty()) {
            QSKIP(qPrintable(reason));
        }
        QString error;
        QVERIFY2(m_nginx.start(&error), qPrintable(error));
    }

    void cleanupTestCase() { m_nginx.stop(); }

    // Qt Test calls this after each test function. The log's tail is printed just for a failed
    // one, unquoted so that its line breaks stay readable.
    void cleanup() {
        if (QTest::currentTestFailed()) {
            qInfo().noquote() << "nginx log:\n" << m_nginx.log().right(4000);
        }
    }

    void connectsToNginx() {
        NetConnection connection;
        StatusLog log;
        log.watch(&connection);
        // The second argument travels as one extra connect argument, an object with a single
        // UserName member.
        connection.connect(m_nginx.url("live"),
                           {AmfValue(AmfObject{{}, {{"UserName", AmfValue("probe")}}})});
        // Comparing the whole list, not just its last entry, also catches a code reported before
        // the success.
        QTRY_COMPARE(log.codes, QStringList{"NetConnection.Connect.Success"});
        connection.close();
        QTRY_COMPARE(log.codes.size(), 2);
        QCOMPARE(log.codes.last(), QString("NetConnection.Connect.Closed"));
    }

    void unknownApplicationIsNotSuccess() {
        NetConnection connection;
        StatusLog log;
        log.watch(&connection);
        connection.connect(m_nginx.url("nosuchapp"));
        QTRY_VERIFY(!log.codes.isEmpty());
        QVERIFY2(log.codes.first() == "NetConnection.Connect.Failed" ||
                     log.codes.first() == "NetConnection.Connect.Rejected",
                 qPrintable(log.codes.join(',')));
        // A failure has been reported by now; the wait gives a late success time to arrive and be
        // caught by the check below.
        QTest::qWait(100);
        QVERIFY(!log.codes.contains("NetConnection.Connect.Success"));
    }

    // ffmpeg publishes to nginx; we play it, and publish what we receive
    // under another name; ffprobe reads that back. nginx-rtmp gives every
    // stream of a connection the same id, so playing and publishing take a
    // connection each.
    void playsAndRepublishesThroughNginx() {
        if (!haveFfmpeg()) {
            QSKIP("ffmpeg and ffprobe are needed");
        }
        NetConnection connection;
        StatusLog connectionLog;
        connectionLog.watch(&connection);
        connection.connect(m_nginx.url("live"));
        QTRY_VERIFY(connection.isConnected());

        // The republishing side is up before anything is played. The first video payload holds the
        // decoder configuration, and if it were relayed before Publish.Start, ffprobe might have
        // no way to read the copy.
        NetConnection publishing;
        publishing.connect(m_nginx.url("live"));
        QTRY_VERIFY(publishing.isConnected());
        NetStream publisher(&publishing);
        StatusLog publishLog;
        publishLog.watch(&publisher);
        publisher.publish("copy", "live");
        QTRY_VERIFY2(publishLog.codes.contains("NetStream.Publish.Start"),
                     qPrintable(publishLog.codes.join(',')));

        NetStream player(&connection);
        StatusLog playLog;
        playLog.watch(&player);
        player.setBufferTime(500);
        player.receiveAudio(true);
        int video = 0;
        int audio = 0;
        bool sequenceHeaderFirst = false;
        // Runs while the QTRY macros spin the event loop. It changes the counters through
        // references and passes timestamp and payload on untouched, so the copy carries the same
        // bytes as the source.
        QObject::connect(
            &player, &NetStream::videoReceived, [&](quint32 ts, const QByteArray& payload) {
                // The old value is compared, so just the first payload is examined. The size test
                // comes first because two bytes are then indexed.
                if (video++ == 0) {
                    // AVC keyframe (0x17), packet type 0: the decoder configuration.
                    sequenceHeaderFirst =
                        payload.size() > 2 && quint8(payload[0]) == 0x17 && payload[1] == 0;
                }
                publisher.sendVideo(ts, payload);
            });
        QObject::connect(&player, &NetStream::audioReceived,
                         [&](quint32 ts, const QByteArray& payload) {
                             ++audio;
                             publisher.sendAudio(ts, payload);
                         });
        // Asked before ffmpeg publishes, so Play.Start must come while the name has no source;
        // PublishNotify then marks the publisher's arrival.
        player.play("src", -1);
        QTRY_VERIFY2(playLog.codes.contains("NetStream.Play.Start"),
                     qPrintable(playLog.codes.join(',')));

        QProcess ffmpeg;
        ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        ffmpeg.start("ffmpeg", ffmpegLiveArguments(m_nginx.url("live/src"), 20));
        QVERIFY(ffmpeg.waitForStarted(5000));

        QTRY_VERIFY2_WITH_TIMEOUT(
            playLog.codes.contains("NetStream.Play.PublishNotify"),
            qPrintable(playLog.codes.join(',') + QString(" video %1").arg(video)), 10000);
        // Both counts must reach 25, which also shows that media keeps flowing through the relay
        // before the copy is probed.
        QTRY_VERIFY_WITH_TIMEOUT(video >= 25 && audio >= 25, 15000);
        QVERIFY(sequenceHeaderFirst);

        // ffmpeg is still running here and is stopped afterwards, because the copy receives media
        // just as long as the source does.
        const StreamProbe probe = probeStream(m_nginx.url("live/copy"), 20000);
        QVERIFY2(probe.finished, probe.errors.constData());
        QStringList codecs;
        for (const auto& stream : probe.streams) {
            codecs.append(stream.toObject()["codec_name"].toString());
        }
        // Sorted because the order in which ffprobe lists the streams does not matter; the
        // comparison still demands exactly one of each codec.
        codecs.sort();
        QCOMPARE(codecs, (QStringList{"aac", "h264"}));

        // Ending the source must reach the player as UnpublishNotify and leave the connection up,
        // with Success still its sole status.
        stopProcess(ffmpeg);
        QTRY_VERIFY_WITH_TIMEOUT(playLog.codes.contains("NetStream.Play.UnpublishNotify"), 10000);
        QVERIFY(connection.isConnected());
        QCOMPARE(connectionLog.codes, QStringList{"NetConnection.Connect.Success"});
    }

    // rtmpdump's own client gets through our handshake and connect, with a
    // custom connect argument arriving intact.
    void rtmpdumpConnectsToOurServer() {
        if (QStandardPaths::findExecutable("rtmpdump").isEmpty()) {
            QSKIP("rtmpdump is needed");
        }
        RtmpServer server;
        // Port 0 lets the system pick a free port, which serverPort() then supplies for the URL.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        // What the connection asked is copied at once: rtmpdump may be done,
        // and the connection gone, before the test looks.
        bool seen = false;
        QString app;
        QList<rtmp::AmfValue> arguments;
        QObject::connect(&server, &RtmpServer::connectRequested, [&](ServerConnection* c) {
            seen = true;
            app = c->app();
            arguments = c->connectArguments();
            c->accept();
        });
        QProcess rtmpdump;
        rtmpdump.setProcessChannelMode(QProcess::MergedChannels);
        const QString url =
            QStringLiteral("rtmp://127.0.0.1:%1/chat/lobby").arg(server.serverPort());
        // The -C options build one object: O:1 opens it, NS adds the named string UserName, O:0
        // closes it. That is why one argument is expected below. The explicit --app keeps rtmpdump
        // from deriving its own application name from the URL.
        rtmpdump.start("rtmpdump", {"-r", url, "--app", "chat/lobby", "--playpath", "nothing",
                                    "--live", "--timeout", "5", "-C", "O:1", "-C",
                                    "NS:UserName:dumper", "-C", "O:0", "-o", "/dev/null"});
        QVERIFY(rtmpdump.waitForStarted(5000));
        // peek() leaves the output in the buffer, so the readAll() below still gets it from the
        // beginning.
        QTRY_VERIFY2_WITH_TIMEOUT(seen, rtmpdump.peek(4096).constData(), 10000);
        QCOMPARE(app, QString("chat/lobby"));
        QCOMPARE(arguments.size(), 1);
        QCOMPARE(arguments[0]["UserName"].toString(), QString("dumper"));
        // Our server carries no media, so its play answer ends rtmpdump.
        QTRY_VERIFY_WITH_TIMEOUT(rtmpdump.state() == QProcess::NotRunning, 15000);
        const QString output = QString::fromUtf8(rtmpdump.readAll());
        // The word comes from rtmpdump, so it shows that the client took our answer; seen proves
        // no more than that the request reached the server.
        QVERIFY2(output.contains("Connected"), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestInterop)
#include "tst_interop.moc"
