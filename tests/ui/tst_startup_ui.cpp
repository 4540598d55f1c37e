#include "AppLifecycle.h"
#include "AppSettings.h"
#include "ChatApp.h"
#include "DevStack.h"
#include "DeviceId.h"
#include "KeepAwake.h"
#include "Main.h"
#include "MemoryCredentialStore.h"
#include "ProfileManager.h"

#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <memory>

Q_IMPORT_QML_PLUGIN(BrizzolanPlugin)

// The real app, views included, on the offscreen platform.
struct App {
    QTemporaryDir dir;
    QNetworkAccessManager network;
    MemoryCredentialStore credentials;
    ProfileManager profiles{dir.path(), &credentials};
    FixedDeviceId deviceId{"ui-device"};
    RecordingKeepAwake keepAwake;
    AppLifecycle lifecycle;
    std::unique_ptr<Main> main;
    std::unique_ptr<ChatApp> chatApp;

    explicit App(const QUrl& host)
    {
        AppSettings settings = AppSettings::defaults();
        settings.configHost = host.toString();
        settings.dataDir = dir.path();
        settings.lang = "en";
        main = std::make_unique<Main>(
            settings, Main::Services{&network, &profiles, &credentials, &deviceId, &keepAwake});
        chatApp = std::make_unique<ChatApp>(main.get(), &lifecycle);
    }

    QQuickWindow* window() const { return chatApp->window(); }

    // A control the user can see, found the way a screen reader finds it.
    QQuickItem* visibleControl(const QString& text) const { return find(window()->contentItem(), text); }

    static QQuickItem* find(QQuickItem* item, const QString& text)
    {
        if (!item->isVisible() || item->opacity() == 0) {
            return nullptr;
        }
        if (item->property("text").toString() == text) {
            return item;
        }
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = find(child, text)) {
                return found;
            }
        }
        return nullptr;
    }

    void click(QQuickItem* item) const
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    }
};

class TestStartupUi : public QObject {
    Q_OBJECT

private slots:
    void agreementDialogLeadsToLogin()
    {
        DevStack stack({"--no-media"});
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        App app(stack.webUrl());
        QVERIFY(app.chatApp->start());
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));

        QTRY_VERIFY_WITH_TIMEOUT(app.visibleControl("ACCEPT"), 15000);
        QVERIFY(app.visibleControl("PRIVACY POLICY"));
        QVERIFY(app.visibleControl("DECLINE"));
        app.click(app.visibleControl("ACCEPT"));

        QTRY_COMPARE(app.main->myNavigator->currentScreen(), QString("loginScreen"));
        QTRY_VERIFY(!app.visibleControl("ACCEPT"));
        QVERIFY(app.profiles.loadProfile().value("agreement").toBool());
    }

    void networkErrorOffersTryAgain()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QUrl down(QString("http://127.0.0.1:%1/").arg(closed.serverPort()));
        closed.close();
        App app(down);
        QVERIFY(app.chatApp->start());
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));

        QTRY_VERIFY_WITH_TIMEOUT(app.visibleControl("Network Error"), 15000);
        QVERIFY(app.visibleControl("Please check your internet connection"));
        QQuickItem* tryAgain = app.visibleControl("Try Again");
        QVERIFY(tryAgain);
        QSignalSpy requests(app.main.get(), &Main::requestStarted);
        app.click(tryAgain);
        // A new probe runs, fails again, and the panel is back.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().first().toString(), QString("check.txt"));
        QTRY_VERIFY_WITH_TIMEOUT(app.visibleControl("Try Again"), 15000);
        QCOMPARE(app.main->startupState(), Main::StartupState::Failed);
    }
};

QTEST_MAIN(TestStartupUi)
#include "tst_startup_ui.moc"
