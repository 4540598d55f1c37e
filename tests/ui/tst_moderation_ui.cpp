// The author pop-up, the private message panel and the report confirmation
// in the real app's window, with a second, headless app in the same room.
#include "AppRig.h"
#include "DevStack.h"
#include "HomeRig.h"
#include "HomeScreen.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

class TestModerationUi : public QObject {
    Q_OBJECT

private slots:
    void authorPopupPanelAndReport() {
        DevStack stack({"--no-media"});
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        AppRig app({.configHost = stack.webUrl(),
                    .deviceId = "ui-maria",
                    .profile = {.agreement = true, .acceptPrivateMessages = true}});
        QVERIFY(app.startToLogin());
        app.main->authUser = true;
        app.main->myNCObject.UserName = QStringLiteral("@Maria");
        app.main->myNCObject.myGender = QStringLiteral("female");
        QVERIFY(app.main->myNavigator->dispatch("goHomeScreen"));
        QTRY_VERIFY_WITH_TIMEOUT(app.visible("text", "Lobby (1)"), 10000);

        HomeRig bob(stack, "@bob");
        bob.main->authUser = true;
        bob.profiles.update([](Profile& p) { p.acceptPrivateMessages = true; });
        QVERIFY(bob.signIn());
        QVERIFY(bob.inRoom("Lobby (2)"));
        bob.home()->roomChat()->sendMessage("hello maria");

        // The cross of bob's line, the only author's line, opens the
        // author pop-up.
        QQuickItem* cross = nullptr;
        QTRY_VERIFY((cross = app.visible("objectName", "ignoreButton")));
        // The list scrolls to its new line first (a 500 ms animation).
        QTest::qWait(1000);
        app.click(cross);
        QQuickItem* page = app.visible("objectName", "HomeScreen");
        QVERIFY(page);
        auto* home = page->findChild<HomeScreen*>();
        QVERIFY(home);
        QTRY_VERIFY(home->moderation()->authorShown());
        QTRY_VERIFY(app.visible("objectName", "authorSendPM"));
        QVERIFY(app.visible("text", "@bob"));
        QTRY_VERIFY(app.visible("objectName", "authorPicture"));
        app.screenshot("author-popup");

        QVERIFY(app.clickWhenShown("objectName", "authorSendPM"));
        QTRY_VERIFY(app.visible("objectName", "pmPanel"));
        QTRY_VERIFY(!app.visible("objectName", "authorSendPM"));
        QVERIFY(app.visible("text", "PM to @bob"));
        app.screenshot("pm-panel-empty");
        QVERIFY(app.type("pmInput", "See you at 9, Bob"));
        app.screenshot("pm-panel");
        QVERIFY(app.clickWhenShown("objectName", "pmSendButton"));
        QTRY_VERIFY(bob.cached("See you at 9, Bob"));
        QTRY_VERIFY(app.visible("objectName", "pmPanel"));
        app.screenshot("pm-sent");

        bob.home()->privateMessages()->openPanelFor("@Maria");
        bob.home()->privateMessages()->sendPM("Deal, Maria");
        QTRY_VERIFY(
            std::any_of(app.main->MESSAGES_CACHE.cbegin(), app.main->MESSAGES_CACHE.cend(),
                        [](const ChatLine& line) { return line.message == "Deal, Maria"; }));
        app.screenshot("pm-received");

        QVERIFY(app.clickWhenShown("objectName", "pmCloseButton"));
        QTRY_VERIFY(!app.visible("objectName", "pmPanel"));

        home->moderation()->reportConfirm("@bob");
        QTRY_VERIFY(app.visible("objectName", "reportCancel"));
        QVERIFY(app.visible("text", "Report @bob"));
        app.screenshot("report-confirm");
        QVERIFY(app.clickWhenShown("objectName", "reportConfirmButton"));
        QTRY_VERIFY(!app.visible("objectName", "reportCancel"));
        QCOMPARE(app.toast.shown.constLast(), QString("@bob has been reported"));
        QTRY_COMPARE(bob.home()->moderation()->flaggedNumber(), QStringList{"ui-maria"});
    }
};

QTEST_MAIN(TestModerationUi)
#include "tst_moderation_ui.moc"
