/*
 * Checks sound effects at two levels. SoundPlayer gets a recording output, which shows the
 * addresses that pass the profile's sound switch and the path check. MediaSoundOutput plays for
 * real, through a sound server started once for the whole class. The playback tests wait for the
 * finished signal, whose second argument is true for a sound that played and false for one that
 * could not load, and then for the QMediaPlayer children to go.
 */
#include "MediaSoundOutput.h"
#include "ProfileManager.h"
#include "SoundOutput.h"
#include "SoundPlayer.h"
#include "support/NullSoundServer.h"

#include <QFile>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using rtmp::AmfObject;

class TestSoundPlayer : public QObject {
    Q_OBJECT

    NullSoundServer m_server;

    // Called also while no profile exists yet, to get one with the switch set.
    static void setSounds(ProfileManager& profiles, bool on) {
        profiles.update([on](Profile& p) { p.soundsOn = on; });
    }

private slots:
    void initTestCase() {
        // Qt Multimedia loads its backend once, on first use, so the choice has to come before any
        // test creates a player.
        MediaSoundOutput::preferFfmpegBackend();
        QVERIFY2(m_server.start(), "pulseaudio (installed by scripts/setup) did not start");
    }

    // One SoundPlayer lives through all the changes of the switch, so the setting has to be read
    // at the time of each sound and not once in the constructor.
    void playsOnlyWhileSoundsAreOn() {
        QTemporaryDir dir;
        ProfileManager profiles(dir.path(), nullptr);
        RecordingSoundOutput output;
        SoundPlayer player(&profiles, &output);

        player.playSoundFX("assets/sounds/pm.mp3");
        QVERIFY2(output.played.isEmpty(), "no profile yet");
        setSounds(profiles, false);
        player.playSoundFX("assets/sounds/pm.mp3");
        QVERIFY(output.played.isEmpty());

        // The settings save the profile; the very next sound plays.
        setSounds(profiles, true);
        player.playSoundFX("assets/sounds/save.mp3");
        QCOMPARE(output.played, QList<QUrl>{QUrl("qrc:/assets/sounds/save.mp3")});
        setSounds(profiles, false);
        player.playSoundFX("assets/sounds/tap.mp3");
        QCOMPARE(output.played.size(), 1);
    }

    // Sounds are on here, so an empty record can come only from the path check. The first path
    // begins inside assets/sounds and climbs out of it, the second is absolute.
    void pathOutsideTheAssetsPlaysNothing() {
        QTemporaryDir dir;
        ProfileManager profiles(dir.path(), nullptr);
        setSounds(profiles, true);
        RecordingSoundOutput output;
        SoundPlayer player(&profiles, &output);
        player.playSoundFX("assets/sounds/../../etc/x.mp3");
        player.playSoundFX("/tmp/x.mp3");
        QVERIFY(output.played.isEmpty());
    }

    // Real playback through Qt Multimedia: two sounds asked for at once both
    // start, each with its own player, and each player goes when it ends.
    void overlappingSoundsBothPlay() {
        MediaSoundOutput output;
        QSignalSpy finished(&output, &MediaSoundOutput::finished);
        output.play(QUrl("qrc:/assets/sounds/tap.mp3"));
        output.play(QUrl("qrc:/assets/sounds/save.mp3"));
        // No turn of the event loop lies between the two calls and these counts.
        QCOMPARE(output.playing(), 2);
        QCOMPARE(output.findChildren<QMediaPlayer*>().size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 20000);
        QCOMPARE(finished.at(0).at(1).toBool(), true);
        QCOMPARE(finished.at(1).at(1).toBool(), true);
        QCOMPARE(output.playing(), 0);
        QTRY_COMPARE(output.findChildren<QMediaPlayer*>().size(), 0);
    }

    // Two ways to fail: an address with no resource behind it, and a file of 4096 letters x. Both
    // must still report finished, with false, or they would stay in the playing count.
    void unloadableSoundEndsSilently() {
        QTemporaryDir dir;
        QFile garbage(dir.filePath("garbage.mp3"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(4096, 'x'));
        // Closing writes out the buffered bytes, so the player finds the full file.
        garbage.close();

        MediaSoundOutput output;
        QSignalSpy finished(&output, &MediaSoundOutput::finished);
        output.play(QUrl("qrc:/assets/sounds/none.mp3"));
        output.play(QUrl::fromLocalFile(garbage.fileName()));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 20000);
        QCOMPARE(finished.at(0).at(1).toBool(), false);
        QCOMPARE(finished.at(1).at(1).toBool(), false);
        QCOMPARE(output.playing(), 0);
        QTRY_COMPARE(output.findChildren<QMediaPlayer*>().size(), 0);
    }
};

QTEST_MAIN(TestSoundPlayer)
#include "tst_sound_player.moc"
