#include "AppLifecycle.h"
#include "AppSettings.h"
#include "ChatApp.h"
#include "DevStack.h"
#include "DeviceId.h"
#include "KeepAwake.h"
#include "Main.h"
#include "MemoryCredentialStore.h"
#include "ProfileManager.h"
#include "Toast.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <memory>

Q_IMPORT_QML_PLUGIN(BrizzolanPlugin)

// The real app with its views, on a device that accepted the agreement,
// signed in the way the login screen does it.
struct App {
    QTemporaryDir dir;
    QNetworkAccessManager network;
    MemoryCredentialStore credentials;
    ProfileManager profiles{dir.path(), &credentials};
    FixedDeviceId deviceId{"ui-home"};
    RecordingKeepAwake keepAwake;
    RecordingToast toast;
    AppLifecycle lifecycle;
    std::unique_ptr<Main> main;
    std::unique_ptr<ChatApp> chatApp;

    explicit App(const QUrl& host) {
        rtmp::AmfObject profile;
        profile.set("agreement", true);
        profile.set("showFlags", true);
        profiles.saveProfile(profile);
        AppSettings settings = AppSettings::defaults();
        settings.configHost = host.toString();
        settings.dataDir = dir.path();
        settings.lang = "en";
        main = std::make_unique<Main>(settings, Main::Services{.network = &network,
                                                               .profiles = &profiles,
                                                               .credentials = &credentials,
                                                               .deviceId = &deviceId,
                                                               .keepAwake = &keepAwake,
                                                               .toast = &toast});
        chatApp = std::make_unique<ChatApp>(main.get(), &lifecycle);
    }

    QQuickWindow* window() const { return chatApp->window(); }

    QQuickItem* visible(const char* property, const QString& value) const {
        return find(window()->contentItem(), property, value);
    }

    static QQuickItem* find(QQuickItem* item, const char* property, const QString& value) {
        if (!item->isVisible() || item->opacity() == 0) {
            return nullptr;
        }
        if (item->property(property).toString() == value) {
            return item;
        }
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = find(child, property, value)) {
                return found;
            }
        }
        return nullptr;
    }

    void click(QQuickItem* item) const {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    }

    // For people to look at; nothing is compared.
    void screenshot(const QString& name) const {
        const QString folder = qEnvironmentVariable("BRIZZOLAN_BINARY_DIR", QDir::tempPath()) +
                               QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        window()->grabWindow().save(folder + QStringLiteral("/home-%1.png").arg(name));
    }
};

class TestHomeUi : public QObject {
    Q_OBJECT

private slots:
    // Into the lobby with bots, through the chat, users and rooms tabs by
    // taps, then into another room by a tap on its row.
    void tabsWithBotsInTheRoom() {
        DevStack stack({"--no-media", "--bots", "6"});
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        App app(stack.webUrl());
        QVERIFY(app.chatApp->start());
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        QTRY_COMPARE_WITH_TIMEOUT(app.main->myNavigator->currentScreen(), QString("loginScreen"),
                                  15000);
        app.main->myNCObject.UserName = QStringLiteral("Maria");
        app.main->myNCObject.myGender = QStringLiteral("female");
        app.main->myNCObject.myCountryCode = QStringLiteral("it");
        QVERIFY(app.main->myNavigator->dispatch("goHomeScreen"));

        QQuickItem* title = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((title = app.visible("objectName", "roomTitle")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(title->property("text").toString(), QString("Lobby (3)"), 10000);
        QTRY_VERIFY(!app.visible("objectName", "roomChangeCover"));
        QVERIFY(app.visible("objectName", "chatView"));
        QTest::qWait(400); // the screen's fade
        app.screenshot("chat");

        app.click(app.visible("objectName", "usersTab"));
        QQuickItem* users = nullptr;
        QTRY_VERIFY((users = app.visible("objectName", "usersList")));
        QTRY_COMPARE_WITH_TIMEOUT(users->property("count").toInt(), 3, 10000);
        QVERIFY(app.visible("text", "Maria"));
        QVERIFY(!app.visible("objectName", "chatView"));
        app.screenshot("users");

        app.click(app.visible("objectName", "roomsTab"));
        QQuickItem* rooms = nullptr;
        QTRY_VERIFY((rooms = app.visible("objectName", "roomsList")));
        QTRY_VERIFY(rooms->property("count").toInt() >= 5);
        QVERIFY(!app.visible("objectName", "usersList"));
        app.screenshot("rooms");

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
