#include "AppRig.h"
#include "DevStack.h"
#include "EmbeddedAssets.h"
#include "NavigationEvents.h"
#include "StoredProfile.h"
#include "Toast.h"

#include <QFont>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrlQuery>

namespace {
// A device that accepted the agreement and shows flags.
Profile agreedWithFlags() {
    return {.agreement = true, .showFlags = true};
}

// Shown items that `wanted` accepts, anywhere under `root`.
int countShown(QQuickItem* root, const std::function<bool(QQuickItem*)>& wanted) {
    if (!root->isVisible() || root->opacity() == 0) {
        return 0;
    }
    int n = wanted(root) ? 1 : 0;
    for (QQuickItem* child : root->childItems()) {
        n += countShown(child, wanted);
    }
    return n;
}

// Waits for the screens' fade to end: the stack takes no taps meanwhile.
bool screensSettled(const AppRig& app) {
    return QTest::qWaitFor([&] {
        return app.visible([](QQuickItem* item) {
            return item->inherits("QQuickStackView") && !item->property("busy").toBool();
        });
    });
}

// Signed in the way the login screen does it, into the lobby with `title`.
bool enterLobby(AppRig& app, const QString& title) {
    app.main->myNCObject.UserName = QStringLiteral("Maria");
    app.main->myNCObject.myGender = QStringLiteral("female");
    app.main->myNCObject.myCountryCode = QStringLiteral("it");
    if (!app.main->myNavigator->dispatch(navigation::goHomeScreen)) {
        return false;
    }
    return QTest::qWaitFor(
        [&] {
            QQuickItem* label = app.visible("objectName", "roomTitle");
            return label && label->property("text").toString() == title &&
                   !app.visible("objectName", "roomChangeCover");
        },
        10000);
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
        InAppToast toast;
        AppRig app({.configHost = stack.webUrl(),
                    .deviceId = "ui-home",
                    .profile = agreedWithFlags(),
                    .toast = &toast});
        QVERIFY(app.startToLogin());
        QVERIFY(enterLobby(app, "Lobby (3)"));
        QQuickItem* title = app.visible("objectName", "roomTitle");
        QVERIFY(app.visible("objectName", "chatView"));
        // The background picture is drawn once, by the page, at 60 % over
        // the screen's colour.
        const auto isBackground = [](QQuickItem* item) {
            return item->property("source").toString().endsWith("chat-bg2.png");
        };
        QCOMPARE(countShown(app.window()->contentItem(), isBackground), 1);
        QCOMPARE(app.visible(isBackground)->property("imageOpacity").toDouble(), 0.6);
        for (const char* name : {"mapButton", "topUsersButton"}) {
            QQuickItem* button = app.visible("objectName", name);
            QVERIFY(button);
            QCOMPARE(button->width(), 36.0);
            const auto* icon = button->property("contentItem").value<QQuickItem*>();
            QVERIFY(icon);
            QCOMPARE(QSizeF(icon->width(), icon->height()), QSizeF(34, 34));
        }
        QTest::qWait(400); // the screen's fade
        app.screenshot("home-chat");

        // A notice sits above the chat input, not over what is typed.
        toast.show("Settings saved");
        QQuickItem* notice = nullptr;
        QTRY_VERIFY((notice = app.visible("objectName", "toastView")));
        QQuickItem* input = app.visible("objectName", "chatInput");
        QVERIFY(input);
        QVERIFY(notice->mapToScene(QPointF(0, notice->height())).y() <
                input->mapToScene(QPointF(0, 0)).y());
        QTest::qWait(300); // its fade
        app.screenshot("home-toast");

        app.click(app.visible("objectName", "usersTab"));
        QQuickItem* users = nullptr;
        QTRY_VERIFY((users = app.visible("objectName", "usersList")));
        QTRY_COMPARE_WITH_TIMEOUT(users->property("count").toInt(), 3, 10000);
        QVERIFY(users->property("pressDelay").toInt() > 0);
        QVERIFY(app.visible("text", "Maria"));
        QVERIFY(!app.visible("objectName", "chatView"));
        app.screenshot("home-users");
        // The prompt is smaller than what is typed; the search is an
        // expression that ignores letter case.
        QQuickItem* search = app.visible("objectName", "searchField");
        QVERIFY(search);
        QCOMPARE(search->property("font").value<QFont>().pixelSize(), 16);
        QQuickItem* magnifier = app.visible("objectName", "searchIcon");
        QVERIFY(magnifier);
        QCOMPARE(magnifier->property("source").toUrl(), EmbeddedAssets::searchIconTexture());
        QCOMPARE(magnifier->opacity(), 1.0);
        QVERIFY(app.type("searchField", "^mari"));
        QCOMPARE(search->property("font").value<QFont>().pixelSize(), 20);
        QTRY_COMPARE(users->property("count").toInt(), 1);

        app.click(app.visible("objectName", "roomsTab"));
        QQuickItem* rooms = nullptr;
        QTRY_VERIFY((rooms = app.visible("objectName", "roomsList")));
        QTRY_VERIFY(rooms->property("count").toInt() >= 5);
        QVERIFY(!app.visible("objectName", "usersList"));
        app.screenshot("home-rooms");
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

        // Declining the camera warning ends on the chat tab, which goes on
        // showing lines.
        app.click(app.visible("objectName", "cameraTab"));
        QVERIFY(app.clickWhenShown("objectName", "cameraWarningDecline"));
        QTRY_VERIFY(app.visible("objectName", "chatTab")->property("checked").toBool());
        QVERIFY(!app.visible("objectName", "cameraTab")->property("checked").toBool());
        QVERIFY(app.visible("objectName", "chatView"));
    }

    // The settings tab and the two header buttons lead to screens whose
    // back arrow returns to the same room, with the room's lines kept.
    void everyWayOutComesBackToTheRoom_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("title");
        QTest::newRow("settings") << "settingsTab"
                                  << "SettingsScreen"
                                  << "Maria";
        QTest::newRow("map") << "mapButton"
                             << "UserMap"
                             << "Most Recent Users";
        QTest::newRow("top users") << "topUsersButton"
                                   << "LikesScreen"
                                   << "TOP 100";
    }

    void everyWayOutComesBackToTheRoom() {
        QFETCH(QString, way);
        QFETCH(QString, screen);
        QFETCH(QString, title);
        DevStack stack({"--no-media"});
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        InAppToast toast;
        AppRig app({.configHost = stack.webUrl(),
                    .deviceId = "ui-home",
                    .profile = agreedWithFlags(),
                    .toast = &toast});
        QVERIFY(app.startToLogin());
        QVERIFY(enterLobby(app, "Lobby (1)"));
        // The server's greeting is the room's first line.
        QTRY_VERIFY(!app.main->MESSAGES_CACHE.isEmpty());
        const qsizetype cached = app.main->MESSAGES_CACHE.size();

        QVERIFY(screensSettled(app));
        app.click(app.visible("objectName", way));
        QTRY_VERIFY(app.visible("objectName", screen));
        QTRY_VERIFY(!app.visible("objectName", "HomeScreen"));
        QQuickItem* header = app.visible("objectName", "screenTitle");
        QVERIFY(header);
        QCOMPARE(header->property("text").toString(), title);
        QVERIFY(screensSettled(app));
        app.screenshot("home-" + screen);

        QVERIFY(app.clickWhenShown("objectName", "backButton"));
        QQuickItem* room = nullptr;
        QTRY_VERIFY((room = app.visible("objectName", "roomTitle")));
        QTRY_COMPARE_WITH_TIMEOUT(room->property("text").toString(), QString("Lobby (1)"), 10000);
        QCOMPARE(app.main->myNavigator->currentScreen(), QString("homeScreen"));
        QTRY_VERIFY(!app.visible("objectName", screen));
        QQuickItem* lines = app.visible("objectName", "chatList");
        QVERIFY(lines);
        QTRY_VERIFY(lines->property("count").toInt() >= int(cached));
        QVERIFY(screensSettled(app));
        app.screenshot("home-back-from-" + screen);
    }

    // The settings tab's screen for a guest and for a signed-in user: the
    // last button's label, the colour picker only for the user, a switch
    // stored by the back arrow, and the share sheet's mail.
    void settingsScreen_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("lastButton");
        QTest::newRow("guest") << false << " Sign in";
        QTest::newRow("signed in") << true << " Logout";
    }

    void settingsScreen() {
        QFETCH(bool, signedIn);
        QFETCH(QString, lastButton);
        DevStack stack({"--no-media"});
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        RecordingUrlOpener mailer;
        InAppShareSheet sheet(&mailer);
        AppRig app({.configHost = stack.webUrl(),
                    .deviceId = "ui-settings",
                    .profile = agreedWithFlags(),
                    .shareSheet = &sheet});
        QVERIFY(app.startToLogin());
        app.main->authUser = signedIn;
        QVERIFY(enterLobby(app, "Lobby (1)"));
        QVERIFY(screensSettled(app));
        app.click(app.visible("objectName", "settingsTab"));
        QTRY_VERIFY(app.visible("objectName", "SettingsScreen"));
        QVERIFY(screensSettled(app));
        const QString shot = signedIn ? "settings-user" : "settings-guest";
        app.screenshot(shot);

        // A 960-unit window holds more than it shows: the bar says so.
        QQuickItem* flickable = app.visible("objectName", "settingsContent");
        QVERIFY(flickable);
        QVERIFY(app.visible("objectName", "settingsScrollBar"));
        flickable->setProperty("contentY",
                               flickable->property("contentHeight").toReal() - flickable->height());
        QTRY_COMPARE(app.visible("objectName", "logOutButton")->property("text").toString(),
                     lastButton);
        app.screenshot(shot + "-end");
        QCOMPARE(app.visible("objectName", "fontColorButton") != nullptr, signedIn);
        if (signedIn) {
            app.click(app.visible("objectName", "fontColorButton"));
            QTRY_VERIFY(app.visible("objectName", "swatch49"));
            app.screenshot("settings-colours");
            QVERIFY(app.clickWhenShown("objectName", "swatch2"));
            QTRY_VERIFY(!app.visible("objectName", "swatch49"));
            QCOMPARE(storedProfile(app.profiles).myColor, std::optional<quint32>(0x008200));
        }

        QVERIFY(app.clickWhenShown("objectName", "soundsSwitch"));
        QVERIFY(app.clickWhenShown("objectName", "shareButton"));
        QTRY_VERIFY(app.visible("objectName", "shareMessage"));
        app.screenshot(shot + "-share");
        QVERIFY(app.clickWhenShown("objectName", "shareMail"));
        QTRY_VERIFY(!app.visible("objectName", "shareMessage"));
        QCOMPARE(mailer.opened.size(), 1);
        QCOMPARE(QUrlQuery(mailer.opened.first()).queryItemValue("body", QUrl::FullyDecoded),
                 QString("Meet new friends! \u2665 ") + app.main->settings().shareLink);

        QVERIFY(!storedProfile(app.profiles).soundsOn.value_or(false));
        QVERIFY(app.clickWhenShown("objectName", "backButton"));
        QTRY_COMPARE(app.main->myNavigator->currentScreen(), QString("homeScreen"));
        QCOMPARE(storedProfile(app.profiles).soundsOn, std::optional<bool>(true));
    }
};

QTEST_MAIN(TestHomeUi)
#include "tst_home_ui.moc"
