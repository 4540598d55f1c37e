// Without the multimedia module the app keeps working and says what it
// cannot do: the player closes with its notice, a broadcast closes as it
// starts, a camera picture is refused with the reason. A process of its
// own, since the module is opened once.
#include "DesktopImagePicker.h"
#include "ModuleCameraPublisher.h"
#include "MultimediaModule.h"
#include "PlayerRig.h"
#include "ScriptedMediaServer.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString missingModule = QStringLiteral("/nonexistent/libbrizzolan_multimedia.so");
}

class TestMultimediaModuleMissing : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        MultimediaModule::setPath(missingModule);
        QLoggingCategory::setFilterRules(
            "brizzolan.*.info=false\nbrizzolan.platform.multimedia.warning=false");
    }

    void playerClosesWithItsNotice() {
        ScriptedMediaServer server;
        QVERIFY(server.listen() != 0);
        PlayerRig viewer(server.url());
        QCOMPARE(viewer.watch(QStringLiteral("anyone")), BroadcastPlayer::Tap::OpenPlayer);
        QTRY_COMPARE(viewer.services.toast.shown,
                     QStringList{QString::fromLatin1(BroadcastPlayer::cannotPlayText)});
        QVERIFY(!viewer.player->receivingVideo());
        QVERIFY(!viewer.player->presenter());
        QVERIFY(MultimediaModule::error().contains(missingModule));
    }

    // Told on a later turn, as a failed connection is: the broadcast's
    // start has finished by then.
    void broadcastClosesAsItStarts() {
        ModuleCameraPublisher publisher(QStringLiteral("test-pattern"));
        QSignalSpy status(&publisher, &CameraPublisher::status);
        publisher.setParameters({});
        publisher.start(QStringLiteral("rtmp://127.0.0.1:1/live"), QStringLiteral("me"), {});
        QCOMPARE(status.size(), 0);
        QTRY_COMPARE(status.size(), 1);
        QCOMPARE(status.first().first().toString(), CameraPublisher::closedStatus);
        publisher.stop();
    }

    void pictureIsRefusedWithTheReason() {
        DesktopImagePicker picker(QStringLiteral("test-pattern"));
        QSignalSpy chosen(&picker, &ImagePicker::imageChosen);
        QSignalSpy refused(&picker, &ImagePicker::imageRefused);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            picker.takePicture(800, 800, true);
            QCOMPARE(refused.size(), attempt);
            QVERIFY(refused.last().first().toString().contains(missingModule));
            QVERIFY(!picker.isBusy());
        }
        QCOMPARE(chosen.size(), 0);
    }
};

QTEST_MAIN(TestMultimediaModuleMissing)
#include "tst_multimedia_module_missing.moc"
