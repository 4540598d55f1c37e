// rtmpcat as a black box: the built tool in a QProcess, against our server
// role in this process and against nginx-rtmp with ffmpeg and ffprobe.
#include "RtmpServer.h"
#include "ServerConnection.h"
#include "ServerSharedObject.h"
#include "support/FfmpegTools.h"
#include "support/NginxRtmp.h"
#include "support/RecordingRtmpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace rtmp;

// Lets AmfValue, and with it QList<AmfValue>, be the type of a test data column.
Q_DECLARE_METATYPE(rtmp::AmfValue)

namespace {
// The tool with its output split into lines as it arrives; waiting happens in
// the event loop (QTRY) so that the server in this process keeps working.
struct Cat {
    QProcess process;
    QList<QByteArray> lines;
    // The end of the output so far that no newline has closed yet.
    QByteArray partial;
    QString errors;

    // One read may hold several lines or end inside one, so the loop takes out whole lines and
    // leaves the rest: after `{"a":1}\n{"b` there is one line, and `{"b` waits in partial. The
    // lambdas keep `this`, so a Cat has to stay where it was built.
    Cat() {
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] {
            partial += process.readAllStandardOutput();
            qsizetype newline;
            while ((newline = partial.indexOf('\n')) >= 0) {
                lines.append(partial.left(newline));
                partial.remove(0, newline + 1);
            }
        });
        QObject::connect(&process, &QProcess::readyReadStandardError,
                         [this] { errors += process.readAllStandardError(); });
    }
    // A failed check returns from the test at once, so this is where a tool that is still running
    // gets stopped.
    ~Cat() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
    void start(const QStringList& arguments) {
        // A failure here marks the test as failed but returns only from start(); the calling test
        // carries on to its next check.
        process.start(RTMPCAT_EXECUTABLE, arguments);
        QVERIFY2(process.waitForStarted(5000), qPrintable(process.errorString()));
    }
    void send(const QByteArray& line) { process.write(line + '\n'); }
    // Compares the whole line byte for byte, so the order of members, the spacing and the form of
    // numbers all count.
    bool has(const QByteArray& line) const { return lines.contains(line); }
    // The lines whose JSON object has this key.
    QList<QJsonObject> withKey(const QString& key) const {
        QList<QJsonObject> found;
        for (const auto& line : lines) {
            // A line that is not a JSON object parses to an empty one and so never matches.
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            if (object.contains(key)) {
                found.append(object);
            }
        }
        return found;
    }
    // Also true before start(), when no process is running yet.
    bool finished() const { return process.state() == QProcess::NotRunning; }
    QString dump() const { return QString::fromUtf8(lines.join('\n')) + "\nstderr: " + errors; }
};

AmfObject object(std::initializer_list<AmfMember> members) {
    AmfObject o;
    o.members = members;
    return o;
}
} // namespace

// Each test row starts a tool process of its own, so nothing carries over from one row to the
// next. Where a server runs in this process, waits must keep the event loop turning, or neither
// side would make progress.
class TestRtmpcat : public QObject {
    Q_OBJECT

private slots:
    // JSON has one kind of number and AMF carries it as a double, so the 18 in the text is
    // expected as 18.0.
    void connectArgumentsReachServer_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QList<AmfValue>>("expected");
        QTest::newRow("record object")
            << R"([{"UserName":"x","myAge":18,"safeCam":true}])"
            << QList<AmfValue>{
                   AmfValue(object({{"UserName", "x"}, {"myAge", 18.0}, {"safeCam", true}}))};
        QTest::newRow("scalars") << R"(["text",3.5,false,null])"
                                 << QList<AmfValue>{"text", 3.5, false, AmfValue::null()};
        // The empty second list and the false make this a strict array, with its elements in the
        // first list only.
        QTest::newRow("nested array")
            << R"([[1,"a",{"k":[]}]])"
            << QList<AmfValue>{AmfValue(AmfArray{
                   {1.0, "a", AmfValue(object({{"k", AmfValue(AmfArray{})}}))}, {}, false})};
        // An empty array must add no arguments at all, not one empty argument.
        QTest::newRow("none") << "[]" << QList<AmfValue>{};
    }
    void connectArgumentsReachServer() {
        QFETCH(QString, json);
        QFETCH(QList<AmfValue>, expected);
        RecordingRtmpServer server;
        Cat cat;
        cat.start({server.url("chat/lobby"), "--connect-args", json});
        // Once the tool has printed success, the server has handled the connect, so its records
        // can be read below without waiting.
        QTRY_VERIFY2(cat.has(R"({"status":"NetConnection.Connect.Success"})"),
                     qPrintable(cat.dump()));
        QCOMPARE(server.connections.size(), 1);
        // The application name is the whole path of the URL, slash included, not just its first
        // part.
        QCOMPARE(server.connections[0]->app(), QString("chat/lobby"));
        QVERIFY(server.connections[0]->connectArguments() == expected);
    }

    // What the server sends, as the line the tool prints for it.
    void serverCallPrinted_data() {
        QTest::addColumn<AmfValue>("argument");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("string") << AmfValue("welcome") << QByteArray("\"welcome\"");
        // A whole number prints without a fraction or an exponent, although AMF holds it as a
        // double.
        QTest::newRow("colour") << AmfValue(16711680.0) << QByteArray("16711680");
        QTest::newRow("fraction") << AmfValue(0.1) << QByteArray("0.1");
        // The names are deliberately unsorted: a QJsonObject would put them out as a, m, z. The
        // last value also checks that quotes are escaped.
        QTest::newRow("object keeps member order")
            << AmfValue(object({{"z", 1.0}, {"a", AmfValue::null()}, {"m", "\"q\""}}))
            << QByteArray("{\"z\":1,\"a\":null,\"m\":\"\\\"q\\\"\"}");
        // A date prints as its bare number of milliseconds.
        QTest::newRow("date") << AmfValue::date(1700000000000.0) << QByteArray("1700000000000");
        // Bytes print as base64: 01 02 ff splits into the six-bit values 0, 16, 11 and 63, which
        // are A, Q, L and /.
        QTest::newRow("bytes") << AmfValue::byteArray("\x01\x02\xff") << QByteArray("\"AQL/\"");
        // JSON has no undefined, so it prints the same as null.
        QTest::newRow("undefined") << AmfValue() << QByteArray("null");
        // The ecma flag decides the form: named members print as an object here, while the strict
        // array in the next row prints as a JSON array.
        QTest::newRow("ecma array") << AmfValue(AmfArray{{}, {{"a", 1.0}, {"b", true}}, true})
                                    << QByteArray("{\"a\":1,\"b\":true}");
        QTest::newRow("strict array")
            << AmfValue(AmfArray{{"x", 2.0}, {}, false}) << QByteArray("[\"x\",2]");
    }
    void serverCallPrinted() {
        QFETCH(AmfValue, argument);
        QFETCH(QByteArray, json);
        RecordingRtmpServer server;
        server.onConnect = [&](ServerConnection* c) {
            c->accept();
            // The second argument shows that the value under test ends where it should and does
            // not disturb what follows it.
            c->call("serverMSG", {argument, "end"});
        };
        Cat cat;
        cat.start({server.url("chat/lobby")});
        const QByteArray expected = "{\"call\":\"serverMSG\",\"args\":[" + json + ",\"end\"]}";
        QTRY_VERIFY2(cat.has(expected), qPrintable(cat.dump()));
    }

    // Whatever the server calls is printed, names the tool has never heard of
    // included.
    void everyServerCallIsPrinted() {
        RecordingRtmpServer server;
        server.onConnect = [&](ServerConnection* c) {
            c->accept();
            c->call("customEvent", {"x"});
            // Sent last on the same connection, so once it is printed the earlier call must have
            // been printed too. That is why only this one is waited for.
            c->call("serverMSG", {"after"});
        };
        Cat cat;
        cat.start({server.url("chat/lobby")});
        QTRY_VERIFY2(cat.has(R"({"call":"serverMSG","args":["after"]})"), qPrintable(cat.dump()));
        QVERIFY2(cat.has(R"({"call":"customEvent","args":["x"]})"), qPrintable(cat.dump()));
    }

    // A bad line is reported and skipped; the good ones reach the server in
    // order, even when all input ends before the connection is up, and the
    // end of input then closes the connection with exit status 0.
    void callsFromStdinReachServer() {
        RecordingRtmpServer server;
        Cat cat;
        cat.start({server.url("chat/lobby"), "--exit-on-eof"});
        cat.send(R"({"call":"updateStatus","args":[true]})");
        cat.send("not json");
        // Valid JSON, but args is a string and not an array, so this line must be refused as well.
        cat.send(R"({"call":"onChatMSG","args":"hi"})");
        cat.send(R"({"call":"onChatMSG","args":["hi",16711680]})");
        // Input may end before the connection is up; the calls still go out.
        cat.process.closeWriteChannel();
        // The exact count matters: four lines went in, and a bad one that got through would show
        // up here as an extra call or in the wrong place.
        QTRY_COMPARE(server.calls.size(), 2);
        QCOMPARE(server.calls[0].name, QString("updateStatus"));
        QVERIFY(server.calls[0].arguments == QList<AmfValue>{true});
        QCOMPARE(server.calls[1].name, QString("onChatMSG"));
        QVERIFY(server.calls[1].arguments == (QList<AmfValue>{"hi", 16711680.0}));

        QTRY_VERIFY(cat.finished());
        // Checked before the exit code, which means nothing if the process crashed.
        QCOMPARE(cat.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cat.process.exitCode(), 0);
        const QString errors = cat.errors;
        QVERIFY2(errors.contains("input line 2") && errors.contains("input line 3"),
                 qPrintable(errors));
        QTRY_VERIFY(server.connections[0].isNull()); // the server saw it go
    }

    // A close after the connection was accepted is a normal end of the run, unlike the rejection
    // tested further down, which ends with 1.
    void serverCloseEndsWithZero() {
        RecordingRtmpServer server;
        server.onConnect = [](ServerConnection* c) {
            c->accept();
            c->close();
        };
        Cat cat;
        cat.start({server.url("chat/lobby")});
        QTRY_VERIFY(cat.finished());
        QCOMPARE(cat.process.exitCode(), 0);
        QVERIFY2(cat.has(R"({"status":"NetConnection.Connect.Closed"})"), qPrintable(cat.dump()));
    }

    void sharedObjectChangesPrinted() {
        RecordingRtmpServer server;
        ServerSharedObject* users = server.server.sharedObject("chat/lobby", "users_so");
        // Set before the tool connects, so u1 has to arrive with the object's first
        // synchronisation and be printed as a change like any later one.
        users->setValue("u1", AmfValue(object({{"UserName", "ana"}, {"myAge", 18.0}})));
        Cat cat;
        // The option may be repeated. The test puts nothing into rooms_so, so its connected line
        // shows that an empty object is reported too.
        cat.start({server.url("chat/lobby"), "--so", "users_so", "--so", "rooms_so"});
        QTRY_VERIFY2(cat.has(R"({"so":"users_so","change":{"u1":{"UserName":"ana","myAge":18}}})"),
                     qPrintable(cat.dump()));
        // Not waited for: the connected line has to be there already when the object's first
        // change is.
        QVERIFY(cat.has(R"({"so":"users_so","connected":true})"));
        QTRY_VERIFY(cat.has(R"({"so":"rooms_so","connected":true})"));

        // From here on the object changes while the tool is connected, and each step waits for its
        // line before the next change is made, so that two changes cannot be merged into one
        // update.
        users->setValue("u2", AmfValue(object({{"UserName", "bo"}})));
        QTRY_VERIFY2(cat.has(R"({"so":"users_so","change":{"u2":{"UserName":"bo"}}})"),
                     qPrintable(cat.dump()));
        users->remove("u1");
        QTRY_VERIFY2(cat.has(R"({"so":"users_so","remove":"u1"})"), qPrintable(cat.dump()));
        users->send("onChatMSG", {"hello", "ana"});
        QTRY_VERIFY2(cat.has(R"({"so":"users_so","message":"onChatMSG","args":["hello","ana"]})"),
                     qPrintable(cat.dump()));
        QVERIFY(cat.withKey("remove").size() == 1); // u2 was not reported as removed
    }

    // A refusal shows in three places: the status line on stdout, the server's reason on stderr,
    // and exit code 1.
    void rejectionFails() {
        RecordingRtmpServer server;
        server.onConnect = [](ServerConnection* c) { c->reject(QStringLiteral("room is full")); };
        Cat cat;
        cat.start({server.url("chat/lobby")});
        QTRY_VERIFY(cat.finished());
        QCOMPARE(cat.process.exitCode(), 1);
        QVERIFY2(cat.has(R"({"status":"NetConnection.Connect.Rejected"})"), qPrintable(cat.dump()));
        const QString errors = cat.errors;
        QVERIFY2(errors.contains("rejected: room is full"), qPrintable(errors));
    }

    // Each fails before or at connecting, with a message naming the cause.
    void badInvocationFails_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("fileContent");
        QTest::addColumn<QString>("message");
        // Port 1 on loopback stands for an address where no server answers. Each row looks for a
        // message of its own, so a failed connection cannot pass for the fault under test.
        const QString server = "rtmp://127.0.0.1:1/app";
        QTest::newRow("bad json") << QStringList{server, "--connect-args", "[{\"a\":"}
                                  << QByteArray() << "bad --connect-args";
        QTest::newRow("not an array") << QStringList{server, "--connect-args", "{\"a\":1}"}
                                      << QByteArray() << "expected a JSON array";
        // The scheme is what is wrong here; the host name is from a reserved domain that never
        // resolves.
        QTest::newRow("bad url") << QStringList{"http://example.invalid/app"} << QByteArray()
                                 << "bad URL";
        QTest::newRow("no server") << QStringList{server} << QByteArray() << "connection failed";
        QTest::newRow("unreadable file")
            << QStringList{server, "--publish", "s", "--file", "/nonexistent/x.flv"} << QByteArray()
            << "cannot read";
        // "@" is replaced by the path of a temporary file holding the row's content. The next row
        // gives its length explicitly because it contains zero bytes: 9 of file header, 4 of tag
        // size, 11 of tag header and 3 of data make 27.
        QTest::newRow("not flv") << QStringList{server, "--publish", "s", "--file", "@"}
                                 << QByteArray("hello world, not a video") << "not an FLV";
        // Header, PreviousTagSize0, then a video tag announcing 1000 bytes
        // with only 3 present.
        QTest::newRow("truncated tag")
            << QStringList{server, "--publish", "s", "--file", "@"}
            << QByteArray("FLV\x01\x01\0\0\0\x09\0\0\0\0\x09\0\x03\xe8\0\0\0\0\0\0\0abc", 27)
            << "truncated tag";
    }
    void badInvocationFails() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, fileContent);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("input.flv");
        if (arguments.contains("@")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(fileContent);
            // Closed before the tool starts, so that the whole content is on disk when it is read.
            file.close();
            arguments.replace(arguments.indexOf("@"), path);
        }
        Cat cat;
        cat.start(arguments);
        QTRY_VERIFY(cat.finished());
        QCOMPARE(cat.process.exitStatus(), QProcess::NormalExit);
        // A crash could also give a nonzero code, so the normal exit is checked first.
        QVERIFY(cat.process.exitCode() != 0);
        const QString errors = cat.errors;
        QVERIFY2(errors.contains(message), qPrintable(errors));
    }

    // A line the tool cannot use ends with 2 before anything is sent, as
    // --help says; the help itself goes to stdout and ends with 0.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stream");
        const QString server = "rtmp://127.0.0.1:1/app";
        QTest::newRow("help") << QStringList{"--help"} << 0 << "stdout";
        QTest::newRow("unknown option") << QStringList{server, "--plya", "x"} << 2 << "stderr";
        // The option comes last, with nothing after it to take as its value.
        QTest::newRow("option without value") << QStringList{server, "--play"} << 2 << "stderr";
        QTest::newRow("no url") << QStringList{} << 2 << "stderr";
        // Each option is complete in itself; only asking for both directions at once makes the
        // line unusable.
        QTest::newRow("play and publish")
            << QStringList{server, "--play", "a", "--publish", "b", "--file", "x.flv"} << 2
            << "stderr";
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, stream);
        Cat cat;
        cat.start(arguments);
        QTRY_VERIFY(cat.finished());
        QCOMPARE(cat.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cat.process.exitCode(), exitCode);
        // Together the two checks demand output on the named stream and silence on the other. The
        // partial line counts too, so even text without a final newline is noticed.
        QCOMPARE(!cat.lines.isEmpty() || !cat.partial.isEmpty(), stream == "stdout");
        QCOMPARE(!cat.errors.isEmpty(), stream == "stderr");
    }

    // ffmpeg publishes to nginx while the tool plays; its counts grow, and
    // the end of input ends the run with final counts.
    void playsFromNginx() {
        if (!NginxRtmp::unavailableReason().isEmpty() || !haveFfmpeg()) {
            QSKIP("nginx-rtmp, ffmpeg and ffprobe are needed");
        }
        NginxRtmp nginx;
        QString error;
        QVERIFY2(nginx.start(&error), qPrintable(error));

        Cat cat;
        cat.start({nginx.url("live"), "--play", "src", "--exit-on-eof"});
        // The tool is playing before anything is published, so it has to wait on an empty stream
        // and pick up the media when ffmpeg arrives.
        QTRY_VERIFY2(cat.has(R"({"status":"NetStream.Play.Start"})"), qPrintable(cat.dump()));

        QProcess ffmpeg;
        // ffmpeg's errors go to the test's own stderr, where they help to explain a failure.
        ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        ffmpeg.start("ffmpeg", ffmpegLiveArguments(nginx.url("live/src"), 20));
        QVERIFY(ffmpeg.waitForStarted(5000));
        // The tool prints running totals, so the last line holds the newest. Both audio and video
        // must have arrived.
        const auto counted = [&] {
            const auto counts = cat.withKey("play");
            return !counts.isEmpty() && counts.last()["audio"].toInt() > 0 &&
                   counts.last()["video"].toInt() > 0;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(counted(), qPrintable(cat.dump() + nginx.log()), 15000);
        // Kept so that the final line can be compared with it: totals may stand still after this,
        // but must not fall.
        const int seen = cat.withKey("play").last()["video"].toInt();

        // The end of input is the signal to stop, as the tool was started with --exit-on-eof.
        cat.process.closeWriteChannel();
        QTRY_VERIFY(cat.finished());
        QCOMPARE(cat.process.exitCode(), 0);
        const QJsonObject last = cat.withKey("play").last();
        QCOMPARE(last["play"].toString(), QString("src"));
        QVERIFY(last["video"].toInt() >= seen);
        // The publisher is stopped before the server it is writing to.
        stopProcess(ffmpeg);
        nginx.stop();
    }

    // The tool publishes a file ffmpeg made; ffprobe, already waiting on the
    // stream, reads it back through nginx.
    void publishesFlvThroughNginx() {
        if (!NginxRtmp::unavailableReason().isEmpty() || !haveFfmpeg()) {
            QSKIP("nginx-rtmp, ffmpeg and ffprobe are needed");
        }
        QTemporaryDir dir;
        const QString flv = dir.filePath("x.flv");
        QProcess ffmpeg;
        ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // 4 s at 15 frames a second makes 60 frames, which the count at the end depends on. A key
        // frame every 5 frames, three a second, lets a reader that joins late start decoding soon.
        // There is no audio track.
        ffmpeg.start("ffmpeg", {"-nostdin", "-hide_banner", "-loglevel", "error", "-f", "lavfi",
                                "-i", "testsrc=size=160x120:rate=15", "-t", "4", "-c:v", "libx264",
                                "-g", "5", "-pix_fmt", "yuv420p", "-f", "flv", flv});
        // Blocking is fine here, since no tool or server is running yet that needs the event loop.
        QVERIFY(ffmpeg.waitForFinished(30000));
        QCOMPARE(ffmpeg.exitCode(), 0);

        NginxRtmp nginx;
        QString error;
        QVERIFY2(nginx.start(&error), qPrintable(error));

        Cat cat;
        cat.start({nginx.url("live"), "--publish", "copy", "--file", flv});
        QTRY_VERIFY2(cat.has(R"({"status":"NetStream.Publish.Start"})"), qPrintable(cat.dump()));

        const StreamProbe probe = probeStream(nginx.url("live/copy"), 30000);
        // Checked first, so that a probe that ran out of time is not mistaken for one that found
        // no streams.
        QVERIFY2(probe.finished, probe.errors.constData());
        QVERIFY2(!probe.streams.isEmpty(), probe.errors.constData());
        // The codec and the width are those given to ffmpeg above, so the stream read back matches
        // the file.
        QCOMPARE(probe.streams[0].toObject()["codec_name"].toString(), QString("h264"));
        QCOMPARE(probe.streams[0].toObject()["width"].toInt(), 160);

        // No end of input is sent this time: the tool has to stop by itself when the file is used
        // up.
        QTRY_VERIFY_WITH_TIMEOUT(cat.finished(), 15000);
        QCOMPARE(cat.process.exitCode(), 0);
        const auto published = cat.withKey("publish");
        // Publishing reports its count in a single line, not as the running totals that playing
        // gives.
        QCOMPARE(published.size(), 1);
        // 4 s at 15 frames a second, with the decoder configuration before
        // and ffmpeg's end-of-sequence tag after.
        QCOMPARE(published[0]["video"].toInt(), 62);
        nginx.stop();
    }
};

// Runs without a GUI, so no display is needed, but still with the application object that QProcess
// and the sockets rely on for their events.
QTEST_GUILESS_MAIN(TestRtmpcat)
#include "tst_rtmpcat.moc"
