/*
 * Tests the DevStack program itself as a process: its command line, ports, data folder, defaults,
 * media relay and shutdown. Most tests start their own stack, wait until it is ready, and then
 * look at it from outside through HTTP, plain sockets, ffmpeg tools or signals. Bad command lines
 * and the help text are tried with a run to the end instead. Stacks without the media server are
 * used where streaming does not matter.
 */
#include "support/DevStack.h"

#include "BuildSettings.h"

#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {
// Limit for each wait on an outside process, in milliseconds.
constexpr int processTimeoutMs = 20000;

// Tells whether something listens at the address. A refused connection returns false quickly; 5
// seconds is the most it waits. The URL must name its port, because QUrl gives -1 for a missing
// one and no default is filled in.
bool accepts(const QUrl& url) {
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port()));
    return socket.waitForConnected(5000);
}

// Reads root element, then chatConfig, then the key. A missing element gives an empty text, as
// does an XML error, so an empty result does not tell these cases from an empty value.
QString configValue(const QByteArray& xml, const QString& key) {
    QDomDocument document;
    document.setContent(xml);
    return document.documentElement().firstChildElement("chatConfig").firstChildElement(key).text();
}
} // namespace

class TestDevStack : public QObject {
    Q_OBJECT

private slots:
    // Each row has one mistake. 65536 is one above the highest port, and "needUpdate" lacks the
    // "s" of the real key, so misspelled keys must be reported and not ignored.
    void rejectsBadCommandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("port not a number") << QStringList{"--web-port", "http"};
        QTest::newRow("port too large") << QStringList{"--media-port", "65536"};
        QTest::newRow("negative port") << QStringList{"--rtmp-port", "-1"};
        QTest::newRow("override without value") << QStringList{"--config-override", "needsUpdate"};
        QTest::newRow("override of unknown key")
            << QStringList{"--config-override", "needUpdate=1"};
        QTest::newRow("unknown option") << QStringList{"--webport", "1"};
        QTest::newRow("stray argument") << QStringList{"serve"};
    }
    void rejectsBadCommandLine() {
        QFETCH(QStringList, arguments);
        const DevStack::Run run = DevStack::run(arguments, processTimeoutMs);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 2);
        // Whoever starts the stack waits for a line on standard output, so a refusal must write
        // its complaint to standard error alone.
        QCOMPARE(run.standardOutput, QByteArray());
        QVERIFY(!run.standardError.isEmpty());
    }

    void helpDescribesTheReadyLine() {
        const DevStack::Run run = DevStack::run({"--help"}, processTimeoutMs);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.standardOutput.contains("READY web="));
        QVERIFY(run.standardOutput.contains("--config-override"));
    }

    void busyWebPortFailsBeforeReady() {
        // Listens on a port chosen by the system and keeps it until the method ends, so the stack
        // cannot get it.
        QTcpServer occupant;
        QVERIFY(occupant.listen(QHostAddress::LocalHost));
        DevStack stack({"--no-media", "--web-port", QString::number(occupant.serverPort())});
        QVERIFY(!stack.start());
        // Exit code 1 sets a failure at start apart from a bad command line, which gives 2.
        QVERIFY2(stack.errorString().contains("exit code 1"), qPrintable(stack.errorString()));
    }

    void fixedPortAndDataFolderAreUsed() {
        quint16 port = 0;
        {
            // Borrows a free port from the system. The block closes the probe again, since the
            // stack could not listen on the port while it is held.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        QTemporaryDir root;
        // Neither "nested" nor "data" exists yet, so the stack has to create the whole path.
        const QString dataDir = root.filePath("nested/data");
        DevStack stack({"--no-media", "--web-port", QString::number(port), "--data-dir", dataDir});
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        QCOMPARE(stack.webUrl(), QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
        QVERIFY(QFileInfo(dataDir).isDir());
    }

    // One option is overridden, while the body of check.txt must still match the sentinel in the
    // build settings.
    void defaultsComeFromTheBuild() {
        DevStack stack({"--no-media", "--config-override", "needsUpdate=1"});
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        QCOMPARE(stack.get("check.txt").body, QByteArray(BuildSettings::sentinel));
        QCOMPARE(configValue(stack.get("chat02.xml").body, "needsUpdate"), "1");
    }

    // Publishes a test picture with ffmpeg and reads it back with ffprobe, so the stream really
    // passes through the media server.
    void mediaServerRelaysAPublishedStream() {
        const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
        const QString ffprobe = QStandardPaths::findExecutable("ffprobe");
        QVERIFY2(!ffmpeg.isEmpty() && !ffprobe.isEmpty(), "ffmpeg is installed by scripts/setup");

        DevStack stack;
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        const QString live = stack.mediaUrl().toString();
        QVERIFY(live.startsWith("rtmp://127.0.0.1:"));
        QVERIFY(live.endsWith("/live"));
        // The address in the configuration ends in a slash, which the stack's own media address
        // does not have.
        QCOMPARE(configValue(stack.get("chat02.xml").body, "streamURL"), live + "/");

        const QString stream = live + "/probe";
        QProcess publisher;
        publisher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // "-re" sends in real time; without it the 60 seconds of video would be pushed out at
        // once. At 15 pictures a second, "-g 15" gives a key frame each second, so a player that
        // joins late soon has something to decode.
        publisher.start(ffmpeg, {"-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                                 "testsrc=size=160x120:rate=15", "-t", "60", "-c:v", "libx264",
                                 "-preset", "ultrafast", "-g", "15", "-f", "flv", stream});
        QVERIFY(publisher.waitForStarted(processTimeoutMs));

        // A player that asks before the publisher is up just waits for the stream.
        QProcess player;
        // "-rw_timeout" counts microseconds, so this is 15 seconds, less than the 20 the test
        // waits. A silent server then shows up as an error from ffprobe itself.
        player.start(ffprobe, {"-v", "error", "-rw_timeout", "15000000", "-show_entries",
                               "stream=codec_name", "-of", "csv=p=0", stream});
        const bool probed = player.waitForFinished(processTimeoutMs);
        // The publisher is ended before the result is checked, because a failing check leaves the
        // method at once.
        publisher.kill();
        publisher.waitForFinished(processTimeoutMs);
        QVERIFY(probed);
        QCOMPARE(player.exitCode(), 0);
        QCOMPARE(player.readAllStandardOutput().trimmed(), QByteArray("h264"));
    }

    // Kills the media server from outside and expects the stack to notice and end by itself with
    // exit code 1, instead of running on without media.
    void stackEndsWhenNginxDies() {
        DevStack stack;
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        const QString pid = QString::number(stack.processId());
        // Linux lists the direct children of a process's main thread here, as process numbers
        // separated by spaces.
        QFile children("/proc/" + pid + "/task/" + pid + "/children");
        QVERIFY(children.open(QIODevice::ReadOnly));
        const QByteArrayList childPids = children.readAll().trimmed().split(' ');
        QCOMPARE(childPids.size(), 1);
        // SIGKILL cannot be caught, so the child has no chance to shut down in an orderly way or
        // tell its parent.
        QVERIFY(::kill(pid_t(childPids.constFirst().toLongLong()), SIGKILL) == 0);
        QCOMPARE(stack.waitForExit(), 1);
    }

    // SIGINT is what Ctrl+C sends in a terminal, SIGTERM the usual request from other programs;
    // both must lead to the same clean end.
    void signalStopsTheStackAndNginx_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void signalStopsTheStackAndNginx() {
        QFETCH(int, signalNumber);
        DevStack stack;
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        // Both ports must be open first, or finding them closed afterwards would prove nothing.
        QVERIFY(accepts(stack.mediaUrl()));
        QVERIFY(accepts(stack.webUrl()));
        QVERIFY2(stack.stop(signalNumber), "exit code 0 after the signal");
        // A media port that still answers would mean the child process outlived the stack.
        QVERIFY(!accepts(stack.mediaUrl()));
        QVERIFY(!accepts(stack.webUrl()));
    }
};

// Supplies a main function with a QCoreApplication, so no display is needed. The .moc include
// after it is required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestDevStack)
#include "tst_devstack.moc"
