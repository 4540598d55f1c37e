// Cameras on screen, on a screen of their own (video draws only with a
// real window system): a bot's broadcast opens in the player and shows,
// and the own test-pattern camera goes out with its preview box.
#include "AppRig.h"
#include "BroadcastPlayer.h"
#include "DevStack.h"
#include "HomeScreen.h"
#include "NavigationEvents.h"
#include "PictureWindowItem.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

#include <signal.h>

namespace {
Profile agreed() {
    return {.agreement = true};
}

// The share of pixels in the area of the image that are not near black.
double litShare(const QImage& image, QRect area) {
    const QRect pixels = area.intersected(image.rect());
    int lit = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            lit += qGray(image.pixel(x, y)) > 40;
        }
    }
    return pixels.isEmpty() ? 0 : double(lit) / (pixels.width() * pixels.height());
}

// The same in the item's area of the window's screenshot; the item may be
// in a child window of it.
double litShare(const QImage& shown, const QQuickWindow* window, const QQuickItem* item) {
    const QPointF at = window->mapFromGlobal(item->mapToGlobal(QPointF(0, 0)));
    return litShare(shown, QRectF(at, item->size()).toRect());
}

// What the X screen shows in the item's area, the windows stacked as the
// user sees them.
QImage onScreen(const QQuickItem* item) {
    const QPoint at = item->mapToGlobal(QPointF(0, 0)).toPoint();
    return item->window()
        ->screen()
        ->grabWindow(0, at.x(), at.y(), int(item->width()), int(item->height()))
        .toImage();
}

// Ends the child of `parent` whose command line names `name`: a bot's
// camera, which the stack starts again after a while.
bool endChildNaming(qint64 parent, const QString& name) {
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(parent));
    if (!children.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& pid : children.readAll().split(' ')) {
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(QString::fromLatin1(pid)));
        if (!pid.isEmpty() && command.open(QIODevice::ReadOnly) &&
            command.readAll().contains(name.toUtf8())) {
            return ::kill(pid_t(pid.toLongLong()), SIGTERM) == 0;
        }
    }
    return false;
}

QQuickItem* rowOf(QQuickItem* list, const QString& label) {
    for (QQuickItem* row : list->property("contentItem").value<QQuickItem*>()->childItems()) {
        if (row->property("label").toString() == label) {
            return row;
        }
    }
    return nullptr;
}
} // namespace

class TestVideoUi : public QObject {
    Q_OBJECT

private slots:
    void watchAndBroadcast() {
        DevStack stack({"--bots", "6"});
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        AppRig app({.configHost = stack.webUrl(),
                    .deviceId = "ui-video",
                    .profile = agreed(),
                    .testPatternCamera = true,
                    .inAppCameraPrompt = true});
        QVERIFY(app.startToLogin());
        app.main->myNCObject.UserName = QStringLiteral("Maria");
        app.main->myNCObject.myGender = QStringLiteral("female");
        QVERIFY(app.main->myNavigator->dispatch(navigation::goHomeScreen));
        QQuickItem* title = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((title = app.visible("objectName", "roomTitle")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(title->property("text").toString(), QString("Lobby (3)"), 10000);
        QTRY_VERIFY(!app.visible("objectName", "roomChangeCover"));
        QTest::qWait(400); // the screen's fade

        // A woman on camera: her tap opens the player over the chat.
        app.click(app.visible("objectName", "usersTab"));
        QQuickItem* users = nullptr;
        QTRY_VERIFY((users = app.visible("objectName", "usersList")));
        QQuickItem* giulia = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((giulia = rowOf(users, "@Giulia")) &&
                                     giulia->property("liveIconVisible").toBool(),
                                 15000);
        app.click(giulia);
        QTRY_VERIFY(app.visible("objectName", "playerView"));
        QVERIFY(app.visible("objectName", "playSpinner"));
        QCOMPARE(app.visible("objectName", "playerName")->property("text").toString(),
                 QString("@Giulia"));
        QVERIFY(app.visible("objectName", "chatView"));
        QCOMPARE(app.visible("objectName", "chatList")->y(), 270.0);

        QQuickItem* video = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((video = app.visible("objectName", "video")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!app.visible("objectName", "playSpinner"), 15000);
        QTest::qWait(500);
        // llvmpipe draws this screen's OpenGL: the picture has a window of
        // its own drawn without it.
        QVERIFY(qobject_cast<PictureWindowItem*>(video));
        QImage shown = app.screenshot("video-player");
        QVERIFY2(litShare(shown, app.window(), video) > 0.3, "the bot's test picture is on screen");
        // The bar's own window lies over the picture's top edge.
        QQuickItem* bar = app.visible("objectName", "controlBar");
        QVERIFY(bar &&
                bar->property("hostedContent").value<QQuickItem*>()->window() != video->window());
        const QImage pictureShown = onScreen(video);
        QVERIFY2(litShare(pictureShown, pictureShown.rect()) > 0.3, "the screen shows the picture");
        const QImage barShown = onScreen(bar);
        QVERIFY2(litShare(barShown, barShown.rect()) < 0.3, "the bar hides the picture under it");
        const qreal nameX = app.visible("objectName", "playerName")->x();

        // The broadcaster stops: the last picture stays, marked, until her
        // camera is back and the picture moves again.
        QVERIFY(!app.visible("objectName", "pausedMark"));
        QVERIFY(endChildNaming(stack.processId(), QStringLiteral("@Giulia")));
        QTRY_VERIFY_WITH_TIMEOUT(app.visible("objectName", "pausedMark"), 15000);
        shown = app.screenshot("video-paused");
        QVERIFY2(litShare(shown, app.window(), video) > 0.3, "the last picture stays");
        const QImage lastShown = onScreen(video);
        QVERIFY2(litShare(lastShown, lastShown.rect()) > 0.3, "the screen keeps the last picture");
        QTRY_VERIFY_WITH_TIMEOUT(!app.visible("objectName", "pausedMark"), 30000);

        // The camera tab leaves the player open and asks for the warning
        // and the permission first.
        app.click(app.visible("objectName", "cameraTab"));
        QTRY_VERIFY(app.visible("text", "PLEASE DON'T BROADCAST SEXUAL CONTENT, IF YOU DO, YOU "
                                        "WILL BE BANNED!"));
        QVERIFY(app.visible("objectName", "playerView"));
        app.screenshot("video-warning");
        app.click(app.visible("objectName", "cameraWarningAgree"));
        QQuickItem* allow = nullptr;
        QTRY_VERIFY((allow = app.visible("objectName", "cameraPermissionAllow")));
        app.screenshot("video-permission");
        app.click(allow);
        QQuickItem* box = nullptr;
        QTRY_VERIFY((box = app.visible("objectName", "previewBox")));
        QVERIFY(app.visible("objectName", "chatView"));
        QTest::qWait(1500);
        shown = app.screenshot("video-broadcasting");
        QVERIFY2(litShare(shown, app.window(), box) > 0.3,
                 "the own test pattern shows in the preview box");

        // Dragged in its own window, the box follows the pointer.
        QQuickWindow* boxWindow = box->property("hostedContent").value<QQuickItem*>()->window();
        QVERIFY(boxWindow && boxWindow != app.window());
        const QPointF before(box->x(), box->y());
        const QPoint start = boxWindow->mapToGlobal(QPoint(30, 60));
        QTest::mousePress(boxWindow, Qt::LeftButton, {}, QPoint(30, 60));
        for (int step = 1; step <= 3; ++step) {
            QTest::mouseMove(boxWindow, boxWindow->mapFromGlobal(start + QPoint(-10, 10) * step));
            QTest::qWait(50);
        }
        QTest::mouseRelease(boxWindow, Qt::LeftButton, {},
                            boxWindow->mapFromGlobal(start + QPoint(-30, 30)));
        QTRY_COMPARE(QPointF(box->x(), box->y()), before + QPointF(-30, 30));
        QTRY_COMPARE(boxWindow->position(), box->mapToScene(QPointF(0, 0)).toPoint());

        // The users tab closes the player; the broadcast goes on.
        app.click(app.visible("objectName", "usersTab"));
        QTRY_VERIFY(!app.visible("objectName", "playerView"));
        QVERIFY(app.visible("objectName", "previewBox"));
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(users = app.visible("objectName", "usersList"), "Maria") &&
                                     rowOf(users, "Maria")->property("liveIconVisible").toBool(),
                                 10000);
        app.click(app.visible("objectName", "previewCloseButton"));
        QTRY_VERIFY(!app.visible("objectName", "previewBox"));

        // No flag for the user's country: its place stays empty and the
        // name stays where it was.
        app.click(app.visible("objectName", "chatTab"));
        auto* home = app.visible("objectName", "HomeScreen")->findChild<HomeScreen*>();
        QVERIFY(home);
        UserRow noFlag;
        noFlag.label = QStringLiteral("@Giulia");
        home->player()->openVideoPlayer(noFlag);
        QTRY_VERIFY(app.visible("objectName", "playerName"));
        QTest::qWait(300);
        app.screenshot("video-no-flag");
        QCOMPARE(app.visible("objectName", "playerName")->x(), nameX);

        // A dialog would lie under the player's own window: the player
        // steps aside while one is shown.
        QQuickWindow* playerWindow = app.visible("objectName", "playerView")
                                         ->property("hostedContent")
                                         .value<QQuickItem*>()
                                         ->window();
        QVERIFY(playerWindow && playerWindow->isVisible());
        home->privateCalls()->openPrivatePopup(noFlag);
        QTRY_VERIFY(!playerWindow->isVisible());
        app.screenshot("video-dialog-over-player");
        home->privateCalls()->closePopup();
        QTRY_VERIFY(playerWindow->isVisible());
    }
};

QTEST_MAIN(TestVideoUi)
#include "tst_video_ui.moc"
