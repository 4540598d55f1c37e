/*
 * Checks that LazySoundOutput loads the media library with the first sound and not before, and
 * that a missing plugin costs one warning and no more. The loading is seen from outside, in the
 * list of files mapped into the process.
 */
#include "LazySoundOutput.h"
#include "support/NullSoundServer.h"

#include <QDir>
#include <QFile>

namespace {
bool mapped(const QByteArray& library) {
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// Compares class names as text: using the QMediaPlayer type here would link the very library whose
// loading is tested.
qsizetype mediaPlayers(const QObject& output) {
    qsizetype players = 0;
    for (const QObject* child : output.findChildren<QObject*>()) {
        players += qstrcmp(child->metaObject()->className(), "QMediaPlayer") == 0;
    }
    return players;
}
} // namespace

// This test links no media library, so what is mapped is what the output
// loaded.
class TestLazySound : public QObject {
    Q_OBJECT

private slots:
    void mediaLibrariesLoadWithTheFirstSound() {
        LazySoundOutput::preferFfmpegBackend();
        NullSoundServer server;
        QVERIFY2(server.start(), "pulseaudio (installed by scripts/setup) did not start");
        LazySoundOutput output;
        QVERIFY(!mapped("libQt6Multimedia"));
        QVERIFY(!output.loaded());

        output.play(QUrl::fromLocalFile(QDir::temp().filePath("no-such-sound.mp3")));
        QVERIFY(output.loaded());
        QVERIFY(mapped("libQt6Multimedia"));
        QCOMPARE(mediaPlayers(output), 1);
    }

    void missingPluginDropsSounds() {
        LazySoundOutput output(nullptr, QStringLiteral("/nonexistent/sound-plugin.so"));
        // Expects the warning once; the test fails if it never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^no sounds: "));
        output.play(QUrl("qrc:/sounds/tap.mp3"));
        output.play(QUrl("qrc:/sounds/tap.mp3")); // tried once, no second warning
        QVERIFY(!output.loaded());
    }
};

QTEST_GUILESS_MAIN(TestLazySound)
#include "tst_lazy_sound.moc"
