// The player against nginx-rtmp with ffmpeg as the broadcaster: what is
// shown, heard and released, and how it follows a broadcaster who stops
// and starts again. Pictures go to a plain video sink.
#include "BroadcastPlayer.h"
#include "Main.h"
#include "MediaStreamName.h"
#include "Moderation.h"
#include "Multimedia.h"
#include "NetConnection.h"
#include "NetStream.h"
#include "PlayerStatistics.h"
#include "TestServices.h"
#include "support/FfmpegTools.h"
#include "support/NginxRtmp.h"
#include "support/NullSoundServer.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <memory>

namespace {
// Stream names may hold what an address would read as its own parts.
const QString awkwardName = QStringLiteral("@Eva #1/? &x");

// A viewer in a public room: the player and what it needs.
struct ViewerRig {
    TestServices services{QStringLiteral("dev-viewer")};
    std::unique_ptr<Main> main;
    std::unique_ptr<Moderation> moderation;
    std::unique_ptr<BroadcastPlayer> player;
    QVideoSink sink;
    int frames = 0;
    QSize frameSize;

    explicit ViewerRig(const QString& streamURL) {
        main = std::make_unique<Main>(services.settings(QUrl()), services.services());
        main->myNCObject.UserName = QStringLiteral("viewer");
        main->streamURL = streamURL;
        moderation = std::make_unique<Moderation>(main.get(), Moderation::RemoteCall{});
        player = std::make_unique<BroadcastPlayer>(main.get(), moderation.get());
        player->setVideoSink(&sink);
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, [this](const QVideoFrame& frame) {
            ++frames;
            frameSize = frame.size();
        });
    }

    void watch(const QString& name) {
        UserRow user;
        user.label = name;
        user.gender = QStringLiteral("female");
        user.streaming = true;
        QCOMPARE(player->onUserClick(user), BroadcastPlayer::Tap::OpenPlayer);
    }

    // Waits for `more` new pictures.
    bool framesGrow(int more = 5, int timeoutMs = 10000) const {
        const int from = frames;
        return QTest::qWaitFor([&] { return frames >= from + more; }, timeoutMs);
    }
};

// ffmpeg publishing a test picture with a tone under `name`; the name goes
// as the stream name, apart from the address.
struct Broadcaster {
    QProcess ffmpeg;

    Broadcaster(const QString& app, const QString& name) {
        QStringList arguments = ffmpegLiveArguments(app, 120);
        arguments.insert(arguments.size() - 1, QStringLiteral("-rtmp_playpath"));
        arguments.insert(arguments.size() - 1, name);
        ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    }
    ~Broadcaster() { stopProcess(ffmpeg); }
};
} // namespace

class TestBroadcastPlayer : public QObject {
    Q_OBJECT

    NginxRtmp m_nginx;
    NullSoundServer m_sound;

    QString streamURL() const { return m_nginx.url("live/"); }
    QString app() const { return m_nginx.url("live"); }

private slots:
    void initTestCase() {
        if (!haveFfmpeg() || !NginxRtmp::unavailableReason().isEmpty()) {
            QSKIP("ffmpeg and nginx-rtmp are installed by scripts/setup");
        }
        QString error;
        QVERIFY2(m_nginx.start(&error), qPrintable(error));
        QVERIFY2(m_sound.start(), "pulseaudio (installed by scripts/setup) did not start");
    }

    void cleanup() {
        if (QTest::currentTestFailed()) {
            qInfo().noquote() << "nginx log:\n" << m_nginx.log().right(3000);
        }
    }

    // The spinner turns until the buffer first fills, then the pictures
    // show; muting stops the sound and nothing else.
    void playsAndMutes() {
        Broadcaster broadcaster(app(), mediaStreamName(awkwardName));
        ViewerRig viewer(streamURL());
        viewer.watch(awkwardName);
        QVERIFY(viewer.player->receivingVideo());
        QVERIFY(viewer.player->spinnerShown());
        QVERIFY(!viewer.player->isMuted());
        QCOMPARE(viewer.player->streamConnection()->uri(), streamURL());

        QTRY_VERIFY_WITH_TIMEOUT(!viewer.player->spinnerShown(), 15000);
        QCOMPARE(viewer.player->playedName(), mediaStreamName(awkwardName));
        QVERIFY(viewer.framesGrow());
        QVERIFY(viewer.player->videoShown());
        QCOMPARE(viewer.frameSize, QSize(160, 120));
        QCOMPARE(viewer.player->playStream()->bufferTime(), BroadcastPlayer::bufferTimeMs);
        QCOMPARE(viewer.player->playStream()->maxBufferTime(), 0u);
        QVERIFY(viewer.player->presenter()->isAudioEnabled());
        QTRY_COMPARE(m_sound.playingStreams(), 1);

        // The sound goes off; the pictures go on on the same stream. The
        // media server may keep sending the sound (nginx-rtmp ignores
        // receiveAudio), so it is switched off here as well.
        rtmp::NetStream* stream = viewer.player->playStream();
        viewer.player->toggleSound();
        QVERIFY(viewer.player->isMuted());
        QVERIFY(!viewer.player->presenter()->isAudioEnabled());
        QTRY_COMPARE(m_sound.playingStreams(), 0);
        QVERIFY(viewer.framesGrow());
        QCOMPARE(m_sound.playingStreams(), 0);
        viewer.player->toggleSound();
        QVERIFY(!viewer.player->isMuted());
        QVERIFY(viewer.player->presenter()->isAudioEnabled());
        QTRY_COMPARE(m_sound.playingStreams(), 1);
        QVERIFY(viewer.framesGrow());
        QCOMPARE(viewer.player->playStream(), stream);
        viewer.player->closeCam();
        QTRY_COMPARE(m_sound.playingStreams(), 0);
    }

    // The figures on demand come from the stream that plays: pictures per
    // second and bit rate of the last second, and the latency of the
    // newest picture; a closed player reads as nothing playing.
    void statisticsOnDemand() {
        Broadcaster broadcaster(app(), mediaStreamName("figures"));
        ViewerRig viewer(streamURL());
        PlayerStatistics* figures = viewer.player->statistics();
        viewer.watch("figures");
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.player->spinnerShown(), 15000);
        QVERIFY(viewer.framesGrow());
        QVERIFY(!figures->isShown());
        figures->toggle();
        QVERIFY(figures->isShown());
        QSignalSpy sampled(figures, &PlayerStatistics::changed);
        QVERIFY(sampled.wait(3 * PlayerStatistics::sampleMs));
        qInfo() << "fps" << figures->framesPerSecond() << "kbit/s" << figures->bitRateKbps()
                << "latency ms" << figures->latencyMs() << "dropped" << figures->droppedFrames();
        QVERIFY(figures->framesPerSecond() > 3);
        QVERIFY(figures->framesPerSecond() < 100);
        QVERIFY(figures->bitRateKbps() > 1);
        // The play buffer's two seconds are most of it.
        QVERIFY(figures->latencyMs() >= 0);
        QVERIFY(figures->latencyMs() < 8000);
        QVERIFY(figures->droppedFrames() >= 0);
        viewer.player->closeCam();
        figures->sample();
        QCOMPARE(figures->framesPerSecond(), 0.0);
        QCOMPARE(figures->latencyMs(), -1.0);
        figures->toggle();
        QVERIFY(!figures->isShown());
    }

    // When the broadcaster stops, the last picture stays with a pause mark;
    // when the same name is published again the open player plays it by
    // itself, from then on with the buffer bounded.
    void broadcasterRestartResumesPlayer() {
        auto broadcaster = std::make_unique<Broadcaster>(app(), QStringLiteral("again"));
        ViewerRig viewer(streamURL());
        viewer.watch(QStringLiteral("again"));
        QVERIFY(viewer.framesGrow(5, 15000));
        rtmp::NetStream* first = viewer.player->playStream();

        QVERIFY(!viewer.player->paused());

        // The last picture stays, marked paused, until pictures move again.
        broadcaster.reset();
        QTRY_VERIFY_WITH_TIMEOUT(viewer.player->paused(), 10000);
        const int still = viewer.frames;
        QTest::qWait(500);
        QCOMPARE(viewer.frames, still);
        broadcaster = std::make_unique<Broadcaster>(app(), QStringLiteral("again"));
        QTRY_VERIFY_WITH_TIMEOUT(viewer.player->playStream() != first, 10000);
        QVERIFY(viewer.framesGrow(5, 15000));
        QVERIFY(!viewer.player->paused());
        QVERIFY(viewer.player->receivingVideo());
        QVERIFY(!viewer.player->spinnerShown());
        QCOMPARE(viewer.player->playStream()->maxBufferTime(), BroadcastPlayer::maxBufferTimeMs);
        QCOMPARE(viewer.player->playStream()->bufferTime(), BroadcastPlayer::bufferTimeMs);
    }

    // Closed while its connection is still being made: nothing is shown
    // or heard afterwards, and the advertising rule gets its turn.
    void closeBeforeConnectLeavesNothing() {
        Broadcaster broadcaster(app(), QStringLiteral("early"));
        ViewerRig viewer(streamURL());
        QSignalSpy check(viewer.player.get(), &BroadcastPlayer::cameraViewsCheckDue);
        viewer.watch(QStringLiteral("early"));
        viewer.player->closeCam();
        QVERIFY(!viewer.player->receivingVideo());
        QVERIFY(!viewer.player->spinnerShown());
        QVERIFY(!viewer.player->streamConnection());
        QCOMPARE(check.size(), 1);
        QCOMPARE(viewer.player->currentCamviews(), 1);
        QTest::qWait(3500);
        QCOMPARE(viewer.frames, 0);
        QCOMPARE(m_sound.playingStreams(), 0);
        QVERIFY(!viewer.player->playStream());
        QVERIFY(!viewer.player->presenter());

        // The next player starts with sound on.
        viewer.watch(QStringLiteral("early"));
        QVERIFY(viewer.framesGrow(5, 15000));
        viewer.player->toggleSound();
        viewer.player->closeCam();
        viewer.watch(QStringLiteral("early"));
        QVERIFY(!viewer.player->isMuted());
        QCOMPARE(viewer.player->currentCamviews(), 3);
    }

    // Nobody publishes the name: the spinner keeps turning; a failed
    // connection says nothing either.
    void noStreamKeepsTheSpinner_data() {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("name not published") << true;
        QTest::newRow("connection fails") << false;
    }
    void noStreamKeepsTheSpinner() {
        QFETCH(bool, reachable);
        ViewerRig viewer(reachable ? streamURL() : QStringLiteral("rtmp://127.0.0.1:1/live/"));
        viewer.watch(QStringLiteral("nobody"));
        QTest::qWait(3000);
        QVERIFY(viewer.player->spinnerShown());
        QVERIFY(viewer.player->receivingVideo());
        QCOMPARE(viewer.frames, 0);
        QVERIFY(viewer.services.toast.shown.isEmpty());
    }
};

QTEST_MAIN(TestBroadcastPlayer)
#include "tst_broadcast_player_live.moc"
