#include "AppRig.h"
#include "DevStack.h"

#include <QDir>
#include <QFont>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {
// A device that accepted the agreement and shows flags.
rtmp::AmfObject agreedWithFlags() {
    rtmp::AmfObject profile;
    profile.set("agreement", true);
    profile.set("showFlags", true);
    return profile;
}

// For people to look at; nothing is compared.
void screenshot(const AppRig& app, const QString& name) {
    const QString folder = qEnvironmentVariable("BRIZZOLAN_BINARY_DIR", QDir::tempPath()) +
                           QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    app.window()->grabWindow().save(folder + QStringLiteral("/home-%1.png").arg(name));
}
} // namespace

class TestHomeUi : public QObject {
    Q_OBJECT

private slots:
    // Into the lobby with bots, through the chat, users and rooms tabs by
    // taps, then into another room by a tap on its row.
    void tabsWithBotsInTheRoom() {
        DevStack stack({"--no-media", "--bots", "6"});
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        AppRig app(
            {.configHost = stack.webUrl(), .deviceId = "ui-home", .profile = agreedWithFlags()});
        QVERIFY(app.startToLogin());
        // Signed in the way the login screen does it.
        app.main->myNCObject.UserName = QStringLiteral("Maria");
        app.main->myNCObject.myGender = QStringLiteral("female");
        app.main->myNCObject.myCountryCode = QStringLiteral("it");
        QVERIFY(app.main->myNavigator->dispatch("goHomeScreen"));

        QQuickItem* title = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((title = app.visible("objectName", "roomTitle")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(title->property("text").toString(), QString("Lobby (3)"), 10000);
        QTRY_VERIFY(!app.visible("objectName", "roomChangeCover"));
        QVERIFY(app.visible("objectName", "chatView"));
        for (const char* name : {"mapButton", "topUsersButton"}) {
            QQuickItem* button = app.visible("objectName", name);
            QVERIFY(button);
            QCOMPARE(button->width(), 36.0);
            const auto* icon = button->property("contentItem").value<QQuickItem*>();
            QVERIFY(icon);
            QCOMPARE(QSizeF(icon->width(), icon->height()), QSizeF(34, 34));
        }
        QTest::qWait(400); // the screen's fade
        screenshot(app, "chat");

        app.click(app.visible("objectName", "usersTab"));
        QQuickItem* users = nullptr;
        QTRY_VERIFY((users = app.visible("objectName", "usersList")));
        QTRY_COMPARE_WITH_TIMEOUT(users->property("count").toInt(), 3, 10000);
        QVERIFY(users->property("pressDelay").toInt() > 0);
        QVERIFY(app.visible("text", "Maria"));
        QVERIFY(!app.visible("objectName", "chatView"));
        screenshot(app, "users");
        // The prompt is smaller than what is typed; the search is an
        // expression that ignores letter case.
        QQuickItem* search = app.visible("objectName", "searchField");
        QVERIFY(search);
        QCOMPARE(search->property("font").value<QFont>().pixelSize(), 16);
        QVERIFY(app.type("searchField", "^mari"));
        QCOMPARE(search->property("font").value<QFont>().pixelSize(), 20);
        QTRY_COMPARE(users->property("count").toInt(), 1);

        app.click(app.visible("objectName", "roomsTab"));
        QQuickItem* rooms = nullptr;
        QTRY_VERIFY((rooms = app.visible("objectName", "roomsList")));
        QTRY_VERIFY(rooms->property("count").toInt() >= 5);
        QVERIFY(!app.visible("objectName", "usersList"));
        screenshot(app, "rooms");
        // Rows show their pressed look only after a delay, so that a scroll
        // does not flash it.
        QVERIFY(rooms->property("pressDelay").toInt() > 0);

        QQuickItem* music = nullptr;
        for (QQuickItem* row : rooms->property("contentItem").value<QQuickItem*>()->childItems()) {
            if (row->property("label").toString().startsWith("Music")) {
                music = row;
            }
        }
        QVERIFY(music);
        app.click(music);
        QTRY_COMPARE_WITH_TIMEOUT(title->property("text").toString(), QString("Music (2)"), 10000);
        QVERIFY(app.visible("objectName", "chatView"));
        QCOMPARE(app.main->roomID, std::optional<QString>("music"));
        QCOMPARE(app.main->myNavigator->currentScreen(), QString("homeScreen"));
    }
};

QTEST_MAIN(TestHomeUi)
#include "tst_home_ui.moc"
