/*
 * Signs in to the app through its visible login views, as a guest, with an existing account and
 * with a freshly registered one. Each test starts a dev stack, points an app rig at it, types and
 * clicks until the navigator reports homeScreen, and then checks what sign-in left in memory and,
 * for the first two, in the stored profile. Most steps are asynchronous, so a test waits for an
 * item or a state before it acts on it.
 */
#include "Alerts.h"
#include "AppRig.h"
#include "DevStack.h"
#include "ScriptedWebHost.h"
#include "StoredProfile.h"

#include <QFile>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The real app, views included, on a device that accepted the privacy
// agreement earlier.
AppRig::Setup agreedDevice(const QUrl& host) {
    return {.configHost = host, .profile = {.agreement = true}};
}

// The button of the app's alert with this label, while it shows.
QQuickItem* alertButton(const AppRig& app, const QString& label) {
    // The app's alert buttons share one object name, so the label tells them apart. The result is
    // null until the button shows, which lets callers poll with it.
    return app.visible([&](QQuickItem* item) {
        return item->objectName() == "alertButton" && item->property("text") == label;
    });
}
} // namespace

class TestLoginUi : public QObject {
    Q_OBJECT

private slots:
    void guestTypesANameAndEnters() {
        DevStack stack({"--no-media"});
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        // The country lookup waits until the test has seen the spinner.
        ScriptedWebHost countryHost;
        QVERIFY(countryHost.listen());
        // The hold is set before the app can ask, so the reply cannot arrive before the checks of
        // the waiting state; release below lets it go.
        countryHost.hold("country.php");

        AppRig app(agreedDevice(stack.webUrl()));
        QVERIFY(app.startToLogin());
        // Only this address is moved to the scripted host, and it must change before CHAT! is
        // clicked, since that click leads to the lookup.
        app.main->countryPHP = countryHost.url().resolved(QUrl("country.php")).toString();
        // Attached once the login screen is up, so the count of one below covers just the change
        // to the home screen.
        QSignalSpy shown(app.main->myNavigator, &Navigator::showScreen);

        QQuickItem* nameField = nullptr;
        // The inner parentheses make the assignment the polled condition, so the item found by the
        // last try is kept for the steps that follow.
        QTRY_VERIFY((nameField = app.visible("objectName", "UserNameInput")));
        QVERIFY(app.visible("text", "Sign in"));
        app.screenshot("login-guest");
        app.click(nameField);
        // Key events go to the item with active focus, so letters typed earlier could be lost.
        QTRY_VERIFY(nameField->hasActiveFocus());
        // The field takes letters only: the digit never arrives.
        for (const char key : QByteArray("Ma1ria")) {
            QTest::keyClick(app.window(), key);
        }
        QCOMPARE(nameField->property("text").toString(), QString("Maria"));

        QQuickItem* chat = app.visible("text", "CHAT!");
        QVERIFY(chat);
        app.click(chat);

        QTRY_VERIFY(app.visible("objectName", "screenSpinner"));
        QTRY_VERIFY(!app.visible("objectName", "UserNameInput"));
        QTRY_COMPARE(countryHost.requests.size(), 1);
        // With the reply still held, the app must stay on the login screen and show no notice,
        // however long the lookup takes.
        QCOMPARE(app.main->myNavigator->currentScreen(), QString("loginScreen"));
        QVERIFY(app.toast.shown.isEmpty());

        countryHost.release("country.php", {200, "country=Italy&code=it"});
        QTRY_COMPARE_WITH_TIMEOUT(app.main->myNavigator->currentScreen(), QString("homeScreen"),
                                  10000);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().first().toString(), QString("homeScreen"));
        const QString name = app.main->myNCObject.UserName.value_or(QString());
        // A guest's name is the typed one in lower case with one to four digits added: Maria may
        // become maria27, while Maria or maria12345 would fail.
        QVERIFY2(QRegularExpression("^maria[0-9]{1,4}$").match(name).hasMatch(), qPrintable(name));
        QCOMPARE(app.main->myNCObject.myCountry, QString("Italy"));
        QCOMPARE(storedProfile(app.profiles).UserName, name);
        QTRY_VERIFY(app.visible("objectName", "HomeScreen"));
    }

    // An account that exists on the dev web host signs in from the guest
    // panel's "Sign in" link, as a user types it.
    void accountSignsInThroughTheLoginPanel() {
        const QString email = "ana@x.test";
        const QString password = "pw12345";
        // The seed is one colon-separated string: address, password, name, gender and a last field
        // that the safeCam check below relies on. A colon inside a value would shift the fields
        // after it.
        DevStack stack(
            {"--no-media", "--seed-account", email + ":" + password + ":@AnaMaria:female:safecam"});
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        AppRig app(agreedDevice(stack.webUrl()));
        QVERIFY(app.startToLogin());

        QVERIFY(app.clickWhenShown("text", "Sign in"));
        QVERIFY(app.type("loginEmail", email));
        QVERIFY(app.type("loginPassword", password));
        app.screenshot("login-account");
        QVERIFY(app.clickWhenShown("objectName", "lginButton"));

        QTRY_COMPARE_WITH_TIMEOUT(app.main->myNavigator->currentScreen(), QString("homeScreen"),
                                  15000);
        QVERIFY(!app.main->alerts()->isShowing());
        const ConnectRecord& record = app.main->myNCObject;
        QCOMPARE(record.UserName, QString("@AnaMaria"));
        // safeCam is optional, so its presence is checked before it is dereferenced; reading an
        // empty one would be undefined behaviour.
        QVERIFY(record.safeCam.has_value());
        QVERIFY(*record.safeCam);
        QVERIFY(app.main->authUser);

        const Profile profile = storedProfile(app.profiles);
        QCOMPARE(profile.authUser, true);
        QCOMPARE(profile.UserName, QString("@AnaMaria"));
        QCOMPARE(profile.UserEmail, email);
        // The password went to the credential store only.
        QCOMPARE(app.credentials.stored("UserPass"), password);
        // The raw bytes are searched and not the parsed profile, so a password written as plain
        // text is found under whatever key it might stand.
        QFile file(app.profiles.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(password.toUtf8()));
        QTRY_VERIFY(app.visible("objectName", "HomeScreen"));
    }

    // Registration through the panels and the app's alert: the host mails
    // the password, and the new account signs in with it.
    void registrationMailsThePasswordThatSignsIn() {
        const QString email = "nina@x.test";
        // Declared before the stack so that it is destroyed after it: the host's data directory
        // must last as long as the host, and the test reads the outbox from it.
        QTemporaryDir hostData;
        DevStack stack({"--no-media", "--data-dir", hostData.path()});
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        AppRig app(agreedDevice(stack.webUrl()));
        QVERIFY(app.startToLogin());
        Alerts* alerts = app.main->alerts();

        QVERIFY(app.clickWhenShown("text", "Sign in"));
        // Labels fetched through text() follow the app's language texts, so a changed wording does
        // not break these steps.
        QVERIFY(app.clickWhenShown("text", app.main->text("logReg")));
        QVERIFY(app.type("nickname", "Nina~1"));
        QVERIFY(app.type("regEmail", email));
        QVERIFY(app.type("regEmailConfirm", email));
        QVERIFY(app.clickWhenShown("objectName", "femaleRadio"));
        app.screenshot("login-register");
        QVERIFY(app.clickWhenShown("objectName", "regButton"));

        QTRY_VERIFY(alerts->isShowing());
        QCOMPARE(alerts->message(), app.main->text("passWillBeSent") + ": " + email);
        // The alert is still a question at this point; an entry in the outbox would mean that the
        // account was made before the user confirmed.
        QVERIFY(DevStack::outbox(hostData.path()).isEmpty());
        QQuickItem* confirm = nullptr;
        QTRY_VERIFY((confirm = alertButton(app, app.main->text("register"))));
        app.screenshot("alert");
        app.click(confirm);

        // The question gives way to the result in the same Alerts object, so the test polls the
        // message; isShowing alone would not tell the two apart.
        QTRY_COMPARE_WITH_TIMEOUT(alerts->message(), app.main->text("regSuccess") + " " + email,
                                  10000);
        QString mailed;
        // No early exit: with several mails to this address the last one in the list wins.
        for (const QJsonObject& mail : DevStack::outbox(hostData.path())) {
            if (mail.value("to").toString() == email) {
                mailed = mail.value("password").toString();
            }
        }
        QVERIFY(!mailed.isEmpty());
        QQuickItem* ok = nullptr;
        QTRY_VERIFY((ok = alertButton(app, "OK")));
        // Until the alert has faded out, clicks still end on its overlay.
        QSignalSpy closed(app.window()->findChild<QObject*>("appAlert"), SIGNAL(closed()));
        // The signal is looked up by name at run time, so a missing alert object or signal shows
        // only here, as an invalid spy, and not at compile time.
        QVERIFY(closed.isValid());
        app.click(ok);
        QTRY_VERIFY(!closed.isEmpty());
        QVERIFY(!alerts->isShowing());

        // The login panel took over with the address filled in.
        QQuickItem* emailField = nullptr;
        QTRY_VERIFY((emailField = app.visible("objectName", "loginEmail")));
        QCOMPARE(emailField->property("text").toString(), email);
        // The mailed password is the only one the test has for this account, so reaching the home
        // screen proves that the mail carried the right one.
        QVERIFY(app.type("loginPassword", mailed));
        QVERIFY(app.clickWhenShown("objectName", "lginButton"));
        QTRY_COMPARE_WITH_TIMEOUT(app.main->myNavigator->currentScreen(), QString("homeScreen"),
                                  15000);
        // The nickname typed as Nina~1 comes back with an @ in front, as account names have in
        // these tests.
        QCOMPARE(app.main->myNCObject.UserName, QString("@Nina~1"));
    }
};

QTEST_MAIN(TestLoginUi)
#include "tst_login_ui.moc"
