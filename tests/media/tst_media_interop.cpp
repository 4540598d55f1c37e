// The media layer against nginx-rtmp, with ffmpeg publishing to our player
// and ffprobe reading what our publisher sends.
#include "DesktopCameraPublisher.h"
#include "MediaSoundOutput.h"
#include "MediaStreamName.h"
#include "NetConnection.h"
#include "NetStream.h"
#include "StreamPresenter.h"
#include "media/FrameLog.h"
#include "support/FfmpegTools.h"
#include "support/NginxRtmp.h"
#include "support/NullSoundServer.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using media::StreamPresenter;

namespace {
// What the player does: its own connection to the server address, and on
// success a play stream with a 2 s buffer and a presenter into a sink.
struct Viewer {
    rtmp::NetConnection connection;
    std::unique_ptr<rtmp::NetStream> stream;
    std::unique_ptr<StreamPresenter> presenter;
    FrameLog frames;
    QStringList statuses;

    void open(const QString& serverUrl, const QString& name) {
        QObject::connect(&connection, &rtmp::NetConnection::status,
                         [this, name](const QString& code, const rtmp::AmfValue&) {
                             if (code != QLatin1String("NetConnection.Connect.Success")) {
                                 return;
                             }
                             stream = std::make_unique<rtmp::NetStream>(&connection);
                             QObject::connect(stream.get(), &rtmp::NetStream::status,
                                              [this](const QString& c, const rtmp::AmfValue&) {
                                                  statuses.append(c);
                                              });
                             presenter = std::make_unique<StreamPresenter>(stream.get());
                             presenter->setVideoSink(&frames.sink);
                             stream->setBufferTime(2000);
                             stream->play(name, -1);
                         });
        connection.connect(serverUrl);
    }
};

PublisherParameters parameters() {
    PublisherParameters p;
    p.videoWidth = 640;
    p.videoHeight = 480;
    p.videoBitRate = 34000;
    p.frameRate = 15;
    p.audioSampleRate = 22050;
    p.audioBitRate = 22000;
    return p;
}
} // namespace

class TestMediaInterop : public QObject {
    Q_OBJECT

    NginxRtmp m_nginx;
    NullSoundServer m_sound;

    void publishFfmpeg(QProcess& ffmpeg, const QString& name, int seconds) {
        ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        ffmpeg.start("ffmpeg", ffmpegLiveArguments(m_nginx.url("live/" + name), seconds));
        QVERIFY(ffmpeg.waitForStarted(5000));
    }

private slots:
    void initTestCase() {
        const QString reason = NginxRtmp::unavailableReason();
        if (!reason.isEmpty()) {
            QSKIP(qPrintable(reason));
        }
        if (!haveFfmpeg()) {
            QSKIP("ffmpeg and ffprobe are needed");
        }
        QString error;
        QVERIFY2(m_nginx.start(&error), qPrintable(error));
        MediaSoundOutput::preferFfmpegBackend();
        QVERIFY2(m_sound.start(), "pulseaudio (installed by scripts/setup) did not start");
    }

    void cleanup() {
        if (QTest::currentTestFailed()) {
            qInfo().noquote() << "nginx log:\n" << m_nginx.log().right(4000);
        }
    }

    // ffmpeg's H.264/AAC plays: pictures of its size reach the sink after
    // the buffer has filled, and the sound plays.
    void ffmpegStreamPlays() {
        QProcess ffmpeg;
        publishFfmpeg(ffmpeg, "ffsrc", 20);
        Viewer viewer;
        viewer.open(m_nginx.url("live"), "ffsrc");
        QTRY_VERIFY_WITH_TIMEOUT(viewer.presenter, 5000);
        QSignalSpy first(viewer.presenter.get(), &StreamPresenter::firstFrame);
        QTRY_VERIFY_WITH_TIMEOUT(viewer.frames.sizes.size() >= 10, 15000);
        QVERIFY2(viewer.statuses.contains("NetStream.Buffer.Full"),
                 qPrintable(viewer.statuses.join(',')));
        QCOMPARE(viewer.frames.sizes.last(), QSize(160, 120));
        QCOMPARE(first.size(), 1);
        QTRY_COMPARE(m_sound.playingStreams(), 1);
        stopProcess(ffmpeg);
    }

    // What our publisher sends is what the player side of others expects.
    void ffprobeReadsOurStream() {
        DesktopCameraPublisher publisher(DesktopCameraPublisher::testPatternChoice);
        QSignalSpy status(&publisher, &CameraPublisher::status);
        publisher.setParameters(parameters());
        publisher.start(m_nginx.url("live"), "ourcam", QRect(195, 371, 180, 135));
        QTRY_VERIFY(status.count() >= 2);
        QCOMPARE(status[1].first().toString(), QString("publishing"));

        const StreamProbe probe = probeStream(m_nginx.url("live/ourcam"), 20000);
        QVERIFY2(probe.finished, probe.errors.constData());
        QJsonObject video;
        QJsonObject audio;
        for (const auto& stream : probe.streams) {
            const QJsonObject s = stream.toObject();
            (s["codec_type"].toString() == "video" ? video : audio) = s;
        }
        QCOMPARE(video["codec_name"].toString(), QString("h264"));
        QCOMPARE(video["width"].toInt(), 640);
        QCOMPARE(video["height"].toInt(), 480);
        QCOMPARE(video["avg_frame_rate"].toString(), QString("15/1"));
        QCOMPARE(audio["codec_name"].toString(), QString("aac"));
        QCOMPARE(audio["sample_rate"].toString(), QString("22050"));
        QCOMPARE(audio["channels"].toInt(), 1);
        publisher.stop();
        QCOMPARE(status.last().first().toString(), QString("stopped"));
    }

    // The preview shows the pattern from the start; stop() is not a close.
    void publisherPreviewAndStop() {
        DesktopCameraPublisher publisher(DesktopCameraPublisher::testPatternChoice);
        FrameLog preview;
        QSignalSpy status(&publisher, &CameraPublisher::status);
        publisher.setParameters(parameters());
        publisher.setPreviewSink(&preview.sink);
        publisher.start(m_nginx.url("live"), "preview", QRect(195, 371, 180, 135));
        QTRY_VERIFY(preview.sizes.size() >= 3);
        QCOMPARE(preview.sizes.last(), QSize(640, 480));
        QVERIFY(preview.captureTimes.last() > 0);
        QTRY_VERIFY(publisher.isPublishing());
        publisher.setPreviewPosition(QRect(10, 20, 180, 135));
        QCOMPARE(publisher.previewRect(), QRect(10, 20, 180, 135));
        publisher.stop();
        const qsizetype shown = preview.sizes.size();
        QTest::qWait(300);
        QCOMPARE(preview.sizes.size(), shown);
        QStringList texts;
        for (const auto& s : status) {
            texts.append(s.first().toString());
        }
        QCOMPARE(texts, (QStringList{"connecting", "publishing", "stopped"}));
    }

    // When the server cannot be reached or goes away, the publisher says
    // "closed", once, which is what the home screen acts on.
    void publisherClosesByItself_data() {
        QTest::addColumn<bool>("serverUp");
        QTest::newRow("nobody listens") << false;
        QTest::newRow("server goes away") << true;
    }
    void publisherClosesByItself() {
        QFETCH(bool, serverUp);
        NginxRtmp server;
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        const QString url = server.url("live");
        if (!serverUp) {
            server.stop();
        }
        DesktopCameraPublisher publisher(DesktopCameraPublisher::testPatternChoice);
        QSignalSpy status(&publisher, &CameraPublisher::status);
        publisher.setParameters(parameters());
        publisher.start(url, "goes", QRect(0, 0, 180, 135));
        if (serverUp) {
            QTRY_VERIFY(publisher.isPublishing());
            server.stop();
        }
        QTRY_COMPARE_WITH_TIMEOUT(status.last().first().toString(), CameraPublisher::closedStatus,
                                  10000);
        QVERIFY(!publisher.isPublishing());
        QTest::qWait(300);
        const auto closes = std::count_if(status.begin(), status.end(), [](const auto& s) {
            return s.first().toString() == CameraPublisher::closedStatus;
        });
        QCOMPARE(closes, 1);
    }

    // User names and device ids go to publish and play as the stream name
    // argument, as they are: the server gets the whole name, and a name cut
    // where an address would end plays nothing.
    void namesThatLookLikeAddresses_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("logged"); // how nginx reports the publish
        QTest::addColumn<QString>("neighbour");
        QTest::newRow("hash") << "anna#2"
                              << "name='anna#2' args=''"
                              << "anna";
        QTest::newRow("slash") << "a/b"
                               << "name='a/b' args=''"
                               << "a";
        QTest::newRow("spaces") << "big red bus"
                                << "name='big red bus' args=''"
                                << "big";
        // nginx-rtmp itself takes what follows "?" for arguments of the
        // name, so "who" is the same stream there.
        QTest::newRow("query") << "who?me=1"
                               << "name='who' args='me=1'" << QString();
        // So the app escapes "?" in the names it publishes and plays.
        QTest::newRow("query, escaped")
            << mediaStreamName("who?me=1") << "name='who%3Fme=1' args=''"
            << "who";
    }
    void namesThatLookLikeAddresses() {
        QFETCH(QString, name);
        QFETCH(QString, logged);
        QFETCH(QString, neighbour);
        DesktopCameraPublisher publisher(DesktopCameraPublisher::testPatternChoice);
        QSignalSpy status(&publisher, &CameraPublisher::status);
        publisher.setParameters(parameters());
        publisher.start(m_nginx.url("live"), name, QRect(0, 0, 180, 135));
        QTRY_VERIFY(status.count() >= 2);
        QCOMPARE(status[1].first().toString(), QString("publishing"));
        QVERIFY2(m_nginx.log().contains("publish: " + logged),
                 qPrintable(m_nginx.log().right(500)));
        Viewer other;
        if (!neighbour.isEmpty()) {
            other.open(m_nginx.url("live"), neighbour);
        }
        Viewer viewer;
        viewer.open(m_nginx.url("live"), name);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.frames.sizes.isEmpty(), 15000);
        QCOMPARE(viewer.frames.sizes.last(), QSize(640, 480));
        // The pattern's own pictures, not just any.
        QTRY_VERIFY(std::any_of(viewer.frames.captureTimes.begin(),
                                viewer.frames.captureTimes.end(), [](qint64 t) { return t > 0; }));
        QVERIFY(other.frames.sizes.isEmpty());
    }

    // The player closed before its connection succeeded: nothing plays
    // afterwards, neither picture nor sound.
    void closedBeforeConnectedPlaysNothing() {
        QProcess ffmpeg;
        publishFfmpeg(ffmpeg, "early", 20);
        QTest::qWait(500);
        {
            auto viewer = std::make_unique<Viewer>();
            viewer->open(m_nginx.url("live"), "early");
            QVERIFY(!viewer->presenter);
        }
        Viewer control; // the same, left open, does play
        control.open(m_nginx.url("live"), "early");
        QTRY_VERIFY_WITH_TIMEOUT(!control.frames.sizes.isEmpty(), 15000);
        QTRY_COMPARE(m_sound.playingStreams(), 1);
        control.presenter.reset();
        QTRY_COMPARE(m_sound.playingStreams(), 0);
        QTest::qWait(1000);
        QCOMPARE(m_sound.playingStreams(), 0);
        stopProcess(ffmpeg);
    }
};

QTEST_MAIN(TestMediaInterop)
#include "tst_media_interop.moc"
