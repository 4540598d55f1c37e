// Two signed-in apps in one room of the dev stack: one broadcasts its
// test pattern with the desktop publisher, the other watches it in the
// player, through the tab changes and exits that close the player or stop
// the broadcast.
#include "BroadcastPlayer.h"
#include "CameraBroadcast.h"
#include "ChatConnection.h"
#include "DevStack.h"
#include "HomeRig.h"
#include "HomeScreen.h"
#include "HomeVideo.h"
#include "UsersList.h"

#include <QTest>

using HomeVideo::rowOf;
using HomeVideo::Screen;
using HomeVideo::streaming;

class TestHomeVideo : public QObject {
    Q_OBJECT

private slots:
    void watchOwnPublisher() {
        DevStack stack;
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        HomeRig ana(stack, "Ana #1", true);
        HomeRig bob(stack, "bob");
        ana.cameraPermission.currentStatus = QStringLiteral("granted");
        QVERIFY(ana.signIn());
        QVERIFY(bob.signIn());
        QVERIFY(bob.inRoom("Lobby (2)"));

        // Ana broadcasts: the warning, then the camera.
        HomeScreen* anaHome = ana.home();
        anaHome->selectTab(HomeScreen::CameraTab);
        QVERIFY(anaHome->camera()->warningShown());
        anaHome->camera()->acceptWarning();
        QVERIFY(anaHome->camera()->sendingCam());
        QCOMPARE(anaHome->currentTab(), int(HomeScreen::ChatTab));

        // Bob sees her live and taps her row: the player opens over the chat.
        HomeScreen* bobHome = bob.home();
        bobHome->selectTab(HomeScreen::UsersTab);
        QTRY_VERIFY_WITH_TIMEOUT(streaming(bobHome, "Ana #1") && rowOf(bobHome, "Ana #1") >= 0,
                                 10000);
        Screen screen;
        BroadcastPlayer* player = bobHome->player();
        player->setVideoSink(&screen.sink);
        bobHome->onUserClick(rowOf(bobHome, "Ana #1"));
        QVERIFY(player->receivingVideo());
        QCOMPARE(bobHome->currentTab(), int(HomeScreen::ChatTab));
        QVERIFY(bobHome->roomChat()->playerOpen());
        // The list that was left takes no second tap.
        bobHome->onUserClick(rowOf(bobHome, "Ana #1"));
        QCOMPARE(player->currentCamviews(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!player->spinnerShown(), 15000);
        QVERIFY(screen.grows());
        QCOMPARE(screen.size, QSize(640, 480));

        // The camera tab leaves the player open; the users tab closes it.
        bobHome->selectTab(HomeScreen::CameraTab);
        QVERIFY(player->receivingVideo());
        bobHome->camera()->declineWarning();
        bobHome->selectTab(HomeScreen::UsersTab);
        QVERIFY(!player->receivingVideo());
        QVERIFY(!bobHome->roomChat()->playerOpen());

        // Ana stops and starts again under the same name: the open player
        // keeps its last picture, then plays on by itself.
        bobHome->onUserClick(rowOf(bobHome, "Ana #1"));
        QVERIFY(screen.grows());
        anaHome->camera()->stopCamera();
        QTRY_VERIFY_WITH_TIMEOUT(!streaming(bobHome, "Ana #1"), 10000);
        QVERIFY(player->receivingVideo());
        anaHome->selectTab(HomeScreen::CameraTab);
        QVERIFY(anaHome->camera()->sendingCam());
        QTRY_VERIFY_WITH_TIMEOUT(streaming(bobHome, "Ana #1"), 10000);
        QVERIFY(screen.grows(5, 20000));
        QVERIFY(player->receivingVideo());

        // Leaving for the map stops her broadcast and tells the room.
        anaHome->openMap();
        QTRY_VERIFY_WITH_TIMEOUT(!streaming(bobHome, "Ana #1"), 10000);
        QCOMPARE(ana.screen(), QString("userMap"));
    }
};

QTEST_MAIN(TestHomeVideo)
#include "tst_home_video.moc"
