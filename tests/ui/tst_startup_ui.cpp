/*
 * Checks how the app starts and reacts to its surroundings: the agreement dialog, going to the
 * background and back, and a host that cannot be reached. Each test builds an AppRig of its own,
 * so no state passes between them and their order is free; only the first needs a running
 * DevStack.
 */
#include "AppRig.h"
#include "DevStack.h"
#include "Startup.h"
#include "StoredProfile.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

class TestStartupUi : public QObject {
    Q_OBJECT

private slots:
    void agreementDialogLeadsToLogin() {
        DevStack stack({"--no-media"});
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        AppRig app({.configHost = stack.webUrl()});
        QVERIFY(app.start());

        QTRY_VERIFY_WITH_TIMEOUT(app.visible("text", "ACCEPT"), 15000);
        QVERIFY(app.visible("text", "PRIVACY POLICY"));
        QVERIFY(app.visible("text", "DECLINE"));
        app.screenshot("agreement");
        app.click(app.visible("text", "ACCEPT"));

        QTRY_COMPARE(app.main->myNavigator->currentScreen(), QString("loginScreen"));
        QTRY_VERIFY(!app.visible("text", "ACCEPT"));
        // Read back from the profile store, so the acceptance must have been saved and not merely
        // have led to the next screen.
        QCOMPARE(storedProfile(app.profiles).agreement, true);
    }

    // In the background nothing is drawn and incoming traffic is dropped
    // until the app comes back.
    void backgroundAndForeground() {
        AppRig app({.configHost = QUrl("http://127.0.0.1:9/")});
        QVERIFY(app.start());
        QVERIFY(!app.main->APPisIdle);
        emit app.lifecycle.deactivated();
        QVERIFY(app.main->APPisIdle);
        // A repeated deactivation must leave the flag set, not toggle it, and a single activation
        // then clears it: the signals are not counted.
        emit app.lifecycle.deactivated();
        QVERIFY(app.main->APPisIdle);
        emit app.lifecycle.activated();
        QVERIFY(!app.main->APPisIdle);
    }

    void networkErrorOffersTryAgain() {
        const QUrl down = refusingHost();
        QVERIFY(down.isValid());
        AppRig app({.configHost = down});
        QVERIFY(app.start());

        QTRY_VERIFY_WITH_TIMEOUT(app.visible("text", "Network Error"), 15000);
        QVERIFY(app.visible("text", "Please check your internet connection"));
        app.screenshot("network-error");
        QQuickItem* tryAgain = app.visible("text", "Try Again");
        QVERIFY(tryAgain);
        // Created after the first failure, so it records only what the tap causes. The count is
        // compared without waiting, which requires the request to start within the click itself.
        QSignalSpy requests(app.chatApp->startup(), &Startup::requestStarted);
        app.click(tryAgain);
        // A new probe runs, fails again, and the panel is back.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().first().toString(), QString("check.txt"));
        QTRY_VERIFY_WITH_TIMEOUT(app.visible("text", "Try Again"), 15000);
        QCOMPARE(app.chatApp->startup()->state(), Startup::State::Failed);
    }
};

QTEST_MAIN(TestStartupUi)
#include "tst_startup_ui.moc"
