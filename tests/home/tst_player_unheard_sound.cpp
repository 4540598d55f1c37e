// The player on a machine whose sound reaches no device, against nginx-rtmp
// with ffmpeg as the broadcaster: the sound nobody hears leaves the buffer
// in the same turn of the event loop as the picture after it, so the
// window's thread does not wake for it at its own times.
#include "NetStream.h"
#include "PlayerRig.h"
#include "support/FfmpegTools.h"
#include "support/NginxRtmp.h"

#include <QProcess>
#include <QTest>

#include <utility>

class TestPlayerUnheardSound : public QObject {
    Q_OBJECT

    NginxRtmp m_nginx;

private slots:
    void initTestCase() {
        if (!haveFfmpeg() || !NginxRtmp::unavailableReason().isEmpty()) {
            QSKIP("ffmpeg and nginx-rtmp are installed by scripts/setup");
        }
        // No sound server answers, whatever the machine has: no device.
        qputenv("PULSE_SERVER", "unix:/nonexistent/brizzolan-no-sound-server");
        QString error;
        QVERIFY2(m_nginx.start(&error), qPrintable(error));
    }

    void unheardSoundLeavesWithThePicture() {
        QProcess ffmpeg;
        ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        ffmpeg.start("ffmpeg", ffmpegLiveArguments(m_nginx.url("live/tone"), 30));
        QVERIFY(ffmpeg.waitForStarted(5000));
        PlayerRig rig(m_nginx.url("live/"));
        QCOMPARE(rig.watch(QStringLiteral("tone")), BroadcastPlayer::Tap::OpenPlayer);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.player->spinnerShown(), 20000);
        rtmp::NetStream* stream = rig.player->playStream();
        QVERIFY(stream);
        // That nothing can be heard is known once the first sound decoded.
        QTest::qWait(1000);

        // A turn that released something is judged once it is over: sound
        // must not have left without a picture.
        QObject turn;
        int sounds = 0;
        int pictures = 0;
        int alone = 0;
        bool judging = false;
        bool sound = false;
        bool picture = false;
        const auto released = [&](bool isPicture) {
            (isPicture ? picture : sound) = true;
            (isPicture ? pictures : sounds) += 1;
            if (std::exchange(judging, true)) {
                return;
            }
            QMetaObject::invokeMethod(
                &turn,
                [&] {
                    alone += sound && !picture ? 1 : 0;
                    judging = sound = picture = false;
                },
                Qt::QueuedConnection);
        };
        connect(stream, &rtmp::NetStream::videoReceived, &turn, [&] { released(true); });
        connect(stream, &rtmp::NetStream::audioReceived, &turn, [&] { released(false); });
        QTest::qWait(3000);
        QCOMPARE(rig.player->playStream(), stream);
        QVERIFY(sounds > 20 && pictures > 20);
        QCOMPARE(alone, 0);
        stopProcess(ffmpeg);
    }
};

QTEST_MAIN(TestPlayerUnheardSound)
#include "tst_player_unheard_sound.moc"
