// The author pop-up, the private message panel, the report confirmation and
// the call dialogs in the real app's window, with a second, headless app in
// the same room.
#include "AppRig.h"
#include "DevStack.h"
#include "HomeRig.h"
#include "HomeScreen.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {
// The alpha byte is zero, which does no harm: QColor built from a QRgb ignores it and is opaque,
// so it compares with a grabbed pixel.
constexpr QRgb panelColour = 0xF9F9F9;

// The app of the window, signed in as an account user and in the lobby.
bool enterAsMaria(AppRig& app) {
    // Skips the login panels by writing the account fields into the app and dispatching the move
    // home. The fields come first, so that the lobby is entered under this name. The wait is for
    // "Lobby (1)", so this must run before anyone else joins the room.
    if (!app.startToLogin()) {
        return false;
    }
    app.main->authUser = true;
    app.main->myNCObject.UserName = QStringLiteral("@Maria");
    app.main->myNCObject.myGender = QStringLiteral("female");
    return app.main->myNavigator->dispatch("goHomeScreen") &&
           QTest::qWaitFor([&] { return app.visible("text", "Lobby (1)"); }, 10000);
}

HomeScreen* homeOf(const AppRig& app) {
    // The visible page and the HomeScreen controller are two objects: the page is found by its
    // object name, the controller as a child of it. Null means that the home page is not showing.
    QQuickItem* page = app.visible("objectName", "HomeScreen");
    return page ? page->findChild<HomeScreen*>() : nullptr;
}

// What assistive technology reads for a shown control.
QString accessibleName(const AppRig& app, const QString& objectName) {
    QQuickItem* item = app.visible("objectName", objectName);
    // A hidden control, one without an accessible interface and one without a name all give an
    // empty string, so callers need only check for that.
    QAccessibleInterface* face = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return face ? face->text(QAccessible::Name) : QString();
}

// Waits until the middle of a shown picture is drawn in the window: the
// picture or the guest picture, not the panel behind it.
bool pictureDrawn(const AppRig& app, const QString& objectName) {
    return QTest::qWaitFor([&] {
        // Looked up afresh on every try, because the item may appear late or be replaced between
        // two tries.
        QQuickItem* item = app.visible("objectName", objectName);
        if (!item) {
            return false;
        }
        const QImage shot = app.window()->grabWindow();
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        // Scene coordinates are scaled to the grab's pixels: a centre at (100, 50) is read at
        // (200, 100) on a ratio of 2. Any colour other than the panel's counts as drawn, so a
        // picture with exactly that colour in its middle would never pass.
        return shot.pixelColor((centre * shot.devicePixelRatio()).toPoint()) !=
               QColor(QRgb(panelColour));
    });
}
} // namespace

class TestModerationUi : public QObject {
    Q_OBJECT

private slots:
    void authorPopupPanelAndReport() {
        DevStack stack({"--no-media"});
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        AppRig app({.configHost = stack.webUrl(),
                    .deviceId = "ui-maria",
                    .profile = {.agreement = true, .acceptPrivateMessages = true}});
        QVERIFY(enterAsMaria(app));

        HomeRig bob(stack, "@bob");
        bob.main->authUser = true;
        // Both sides accept private messages here, as the test sends one each way. The profile is
        // changed before bob signs in, so he enters the room with it.
        bob.profiles.update([](Profile& p) { p.acceptPrivateMessages = true; });
        QVERIFY(bob.signIn());
        // Maria is already in the lobby, so bob's arrival makes it two; seeing that count shows
        // that both are in the same room before he writes.
        QVERIFY(bob.inRoom("Lobby (2)"));
        bob.home()->roomChat()->sendMessage("hello maria");

        // The cross of bob's line, the only author's line, opens the
        // author pop-up.
        QQuickItem* cross = nullptr;
        QTRY_VERIFY((cross = app.visible("objectName", "ignoreButton")));
        // The list scrolls to its new line first (a 500 ms animation).
        QTest::qWait(1000);
        app.click(cross);
        HomeScreen* home = homeOf(app);
        QVERIFY(home);
        // The controller's state is awaited first and its view after it, so a failure tells
        // whether the click went astray or the pop-up did not draw.
        QTRY_VERIFY(home->moderation()->authorShown());
        QTRY_VERIFY(app.visible("objectName", "authorSendPM"));
        QVERIFY(app.visible("text", "@bob"));
        QTRY_VERIFY(app.visible("objectName", "authorPicture"));
        // The round frame shows the picture inside it, from the next frame on.
        QVERIFY(pictureDrawn(app, "authorPicture"));
        app.screenshot("author-popup");

        QVERIFY(app.clickWhenShown("objectName", "authorSendPM"));
        QTRY_VERIFY(app.visible("objectName", "pmPanel"));
        // Opening the message panel has to close the author pop-up, so the two never stay on top
        // of each other.
        QTRY_VERIFY(!app.visible("objectName", "authorSendPM"));
        QVERIFY(app.visible("text", "PM to @bob"));
        app.screenshot("pm-panel-empty");
        QVERIFY(app.type("pmInput", "See you at 9, Bob"));
        app.screenshot("pm-panel");
        QVERIFY(app.clickWhenShown("objectName", "pmSendButton"));
        QTRY_VERIFY(bob.cached("See you at 9, Bob"));
        // Sending leaves the panel open for further messages; only the close button further down
        // takes it away.
        QTRY_VERIFY(app.visible("objectName", "pmPanel"));
        app.screenshot("pm-sent");

        // sendPM gets just the text, so the panel has to be opened for the recipient first.
        bob.home()->privateMessages()->openPanelFor("@Maria");
        bob.home()->privateMessages()->sendPM("Deal, Maria");
        // The arrival is read from the message cache and not from the view, so this holds whether
        // or not the line is scrolled into sight.
        QTRY_VERIFY(
            std::any_of(app.main->MESSAGES_CACHE.cbegin(), app.main->MESSAGES_CACHE.cend(),
                        [](const ChatLine& line) { return line.message == "Deal, Maria"; }));
        app.screenshot("pm-received");

        QVERIFY(app.clickWhenShown("objectName", "pmCloseButton"));
        QTRY_VERIFY(!app.visible("objectName", "pmPanel"));

        // The confirmation is opened through the controller, since the author pop-up is already
        // gone by now.
        home->moderation()->reportConfirm("@bob");
        QTRY_VERIFY(app.visible("objectName", "reportCancel"));
        QVERIFY(app.visible("text", "Report @bob"));
        app.screenshot("report-confirm");
        QVERIFY(app.clickWhenShown("objectName", "reportConfirmButton"));
        QTRY_VERIFY(!app.visible("objectName", "reportCancel"));
        QCOMPARE(app.toast.shown.constLast(), QString("@bob has been reported"));
        // Bob's side learns of the report by the reporter's device id, the one given to the app's
        // setup above, and not by her name. Comparing the whole list also rules out a second
        // entry.
        QTRY_COMPARE(bob.home()->moderation()->flaggedNumber(), QStringList{"ui-maria"});
    }

    // The user pop-up, the incoming call dialog and the exit-private-room
    // dialog as the controllers open them; every control is named for
    // assistive technology.
    void callDialogs() {
        DevStack stack({"--no-media"});
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        AppRig app({.configHost = stack.webUrl(),
                    .deviceId = "ui-maria",
                    .profile = {.agreement = true, .acceptCalls = true}});
        QVERIFY(enterAsMaria(app));
        HomeScreen* home = homeOf(app);
        QVERIFY(home);
        HomeRig bob(stack, "@bob");
        bob.main->authUser = true;
        QVERIFY(bob.signIn());
        QVERIFY(bob.inRoom("Lobby (2)"));

        // A hand-made record stands in for a clicked row and is passed through the same signal. It
        // has no picture set, which leads to the guest's picture below.
        UserRow row;
        row.label = QStringLiteral("@bob");
        row.countryCode = QStringLiteral("IT");
        row.userReg = true;
        row.likes = 12;
        emit home->userPopupAsked(row);
        QTRY_VERIFY(app.visible("objectName", "popupCall"));
        // A record without a picture shows the guest's.
        QTRY_VERIFY(app.visible("objectName", "userPicture"));
        QVERIFY(app.visible("objectName", "popupLikes"));
        QVERIFY(pictureDrawn(app, "userPicture"));
        app.screenshot("user-popup");
        const QStringList popupControls = {"popupCall",  "popupPM",   "popupClose",
                                           "popupLikes", "popupFlag", "userPictureBox"};
        // The control's name is the failure message, so a missing label points at its control.
        for (const QString& control : popupControls) {
            QVERIFY2(!accessibleName(app, control).isEmpty(), qPrintable(control));
        }
        QVERIFY(app.clickWhenShown("objectName", "popupClose"));
        QTRY_VERIFY(!app.visible("objectName", "popupCall"));

        // The call needs no more than the name, so the rest of the record keeps its defaults.
        UserRow maria;
        maria.label = QStringLiteral("@Maria");
        bob.home()->privateCalls()->callUser(maria);
        QTRY_VERIFY(app.visible("objectName", "callAccept"));
        QVERIFY(app.visible("text", "Call from @bob"));
        QVERIFY(pictureDrawn(app, "userPicture"));
        app.screenshot("incoming-call");
        for (const QString& control : QStringList{"callAccept", "callDecline", "userPictureBox"}) {
            QVERIFY2(!accessibleName(app, control).isEmpty(), qPrintable(control));
        }
        QVERIFY(app.clickWhenShown("objectName", "callDecline"));
        QTRY_VERIFY(!app.visible("objectName", "callAccept"));
        // This is bob's second notice. value() returns an empty string while the list is shorter,
        // so polling is harmless where at(1) would assert.
        QTRY_COMPARE(bob.toast.shown.value(1), QString("@Maria rejected your call"));

        // Opened directly after a declined call, so no private room is left behind; the test
        // covers the dialog and its cancel button, not the exit itself.
        home->privateCalls()->endPrivateAlert();
        QTRY_VERIFY(app.visible("objectName", "exitConfirm"));
        QVERIFY(app.visible("text", "EXIT PRIVATE ROOM?"));
        app.screenshot("exit-private-room");
        for (const QString& control : QStringList{"exitCancel", "exitConfirm"}) {
            QVERIFY2(!accessibleName(app, control).isEmpty(), qPrintable(control));
        }
        QVERIFY(app.clickWhenShown("objectName", "exitCancel"));
        QTRY_VERIFY(!app.visible("objectName", "exitConfirm"));
    }
};

QTEST_MAIN(TestModerationUi)
#include "tst_moderation_ui.moc"
