#include "AppLifecycle.h"
#include "AppSettings.h"
#include "ChatApp.h"
#include "DevStack.h"
#include "DeviceId.h"
#include "KeepAwake.h"
#include "Main.h"
#include "MemoryCredentialStore.h"
#include "ProfileManager.h"
#include "ScriptedWebHost.h"
#include "Toast.h"
#include "UrlOpener.h"

#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <memory>

Q_IMPORT_QML_PLUGIN(BrizzolanPlugin)

// The real app, views included, on the offscreen platform, on a device
// that accepted the privacy agreement earlier.
struct App {
    QTemporaryDir dir;
    QNetworkAccessManager network;
    MemoryCredentialStore credentials;
    ProfileManager profiles{dir.path(), &credentials};
    FixedDeviceId deviceId{"ui-device"};
    RecordingKeepAwake keepAwake;
    RecordingToast toast;
    RecordingUrlOpener opener;
    AppLifecycle lifecycle;
    std::unique_ptr<Main> main;
    std::unique_ptr<ChatApp> chatApp;

    explicit App(const QUrl& host) {
        rtmp::AmfObject profile;
        profile.set("agreement", true);
        profiles.saveProfile(profile);
        AppSettings settings = AppSettings::defaults();
        settings.configHost = host.toString();
        settings.dataDir = dir.path();
        settings.lang = "en";
        main = std::make_unique<Main>(settings,
                                      Main::Services{.network = &network,
                                                     .profiles = &profiles,
                                                     .credentials = &credentials,
                                                     .deviceId = &deviceId,
                                                     .keepAwake = &keepAwake,
                                                     .toast = &toast,
                                                     .urlOpener = &opener});
        chatApp = std::make_unique<ChatApp>(main.get(), &lifecycle);
    }

    QQuickWindow* window() const { return chatApp->window(); }

    // A control the user can see, by its text or by its object name.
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
};

class TestLoginUi : public QObject {
    Q_OBJECT

private slots:
    void guestTypesANameAndEnters() {
        DevStack stack({"--no-media"});
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        // The country lookup waits until the test has seen the spinner.
        ScriptedWebHost countryHost;
        QVERIFY(countryHost.listen());
        countryHost.hold("country.php");

        App app(stack.webUrl());
        QVERIFY(app.chatApp->start());
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        QTRY_COMPARE_WITH_TIMEOUT(app.main->myNavigator->currentScreen(), QString("loginScreen"),
                                  15000);
        app.main->countryPHP = countryHost.url().resolved(QUrl("country.php")).toString();
        QSignalSpy shown(app.main->myNavigator, &Navigator::showScreen);

        QQuickItem* nameField = nullptr;
        QTRY_VERIFY((nameField = app.visible("objectName", "UserNameInput")));
        QVERIFY(app.visible("text", "Sign in"));
        app.click(nameField);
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
        QCOMPARE(app.main->myNavigator->currentScreen(), QString("loginScreen"));
        QVERIFY(app.toast.shown.isEmpty());

        countryHost.release("country.php", {200, "country=Italy&code=it"});
        QTRY_COMPARE_WITH_TIMEOUT(app.main->myNavigator->currentScreen(), QString("homeScreen"),
                                  10000);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().first().toString(), QString("homeScreen"));
        const QString name = app.main->myNCObject.UserName.value_or(QString());
        QVERIFY2(QRegularExpression("^maria[0-9]{1,4}$").match(name).hasMatch(), qPrintable(name));
        QCOMPARE(app.main->myNCObject.myCountry, QString("Italy"));
        QCOMPARE(app.profiles.loadProfile().value("UserName").toString(), name);
        QTRY_VERIFY(app.visible("objectName", "HomeScreen"));
    }
};

QTEST_MAIN(TestLoginUi)
#include "tst_login_ui.moc"
