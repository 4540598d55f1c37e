#include "AppSettings.h"
#include "DevStack.h"
#include "DeviceId.h"
#include "KeepAwake.h"
#include "Main.h"
#include "MemoryCredentialStore.h"
#include "ProfileManager.h"
#include "RemoteConfig.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using State = Main::StartupState;

#define SETTLES(run, state) QTRY_COMPARE_WITH_TIMEOUT(run.main->startupState(), state, 15000)

// One run of the app's start-up against the real dev web host, with the
// profile in a temporary data directory that outlives the run, so that a
// "restart" is a second run on the same directory.
struct Run {
    QNetworkAccessManager network;
    MemoryCredentialStore credentials;
    ProfileManager profiles;
    FixedDeviceId deviceId{"device-1"};
    RecordingKeepAwake keepAwake;
    std::unique_ptr<Main> main;

    Run(const QString& dataDir, const QUrl& host)
        : profiles(dataDir, &credentials) {
        AppSettings settings = AppSettings::defaults();
        settings.configHost = host.toString();
        settings.dataDir = dataDir;
        settings.lang = "en-GB";
        main = std::make_unique<Main>(
            settings, Main::Services{&network, &profiles, &credentials, &deviceId, &keepAwake});
        main->addedToStageHandler();
    }
};

class TestStartup : public QObject {
    Q_OBJECT

    std::unique_ptr<DevStack> m_stack;

    int requests(const QString& path) { return m_stack->stats().value(path).toInt(); }

private slots:
    void initTestCase() {
        m_stack = std::make_unique<DevStack>(QStringList{"--no-media"});
        QVERIFY2(m_stack->start(), qPrintable(m_stack->errorString()));
    }

    void init() { QVERIFY(m_stack->reset()); }

    void firstStartAsksForTheAgreementThenShowsLogin() {
        QTemporaryDir dir;
        Run run(dir.path(), m_stack->webUrl());
        // The profile gained showFlags before anything was fetched.
        QVERIFY(run.profiles.loadProfile().value("showFlags").toBool());
        QCOMPARE(run.main->startupState(), State::Attempting);
        QVERIFY(run.main->coverVisible());
        QVERIFY(run.main->spinnerVisible());
        QCOMPARE(run.keepAwake.requests, 1);

        SETTLES(run, State::Agreement);
        QVERIFY(!run.main->coverVisible());
        QVERIFY(run.main->myNavigator->currentScreen().isEmpty());
        QCOMPARE(run.main->text("agreeTitle"), QString("PRIVACY POLICY"));

        run.main->agree();
        QCOMPARE(run.main->startupState(), State::Started);
        QCOMPARE(run.main->myNavigator->currentScreen(), QString("loginScreen"));
        QVERIFY(run.profiles.loadProfile().value("agreement").toBool());

        // Every value came from the host's document.
        const auto served = RemoteConfig::parse(m_stack->get("chat02.xml").body);
        QVERIFY(served);
        const Main& m = *run.main;
        const QList<std::pair<QString, QString>> texts = {{"countryPHP", m.countryPHP},
                                                          {"serverURI", m.rtmpURL},
                                                          {"streamURL", m.streamURL},
                                                          {"P2PURI", m.rtmpURLP2P},
                                                          {"guestMessages", m.guestMessages},
                                                          {"moderatePHP", m.moderatePHP},
                                                          {"addMapURL", m.addMapURL},
                                                          {"userMapURL", m.userMapURL},
                                                          {"topUsersPHP", m.topUsersPHP},
                                                          {"topUsersMenPHP", m.topUsersMenPHP},
                                                          {"regPHP", m.regPHP},
                                                          {"roomID", m.roomID.value_or("unset")}};
        for (const auto& [key, stored] : texts) {
            QCOMPARE(stored, served->text(key));
        }
        const QList<std::pair<QString, double>> numbers = {
            {"needsUpdate", m.needsUpdate},    {"cameraQ", m.camQ},
            {"cameraFPS", m.camFPS},           {"maxReports", m.maxReports},
            {"RoomChangeQ", m.roomChangeN},    {"CamViews", m.camViews},
            {"phpCallNumber", m.phpCallNumber}};
        for (const auto& [key, stored] : numbers) {
            QCOMPARE(stored, served->number(key));
        }
        QCOMPARE(m.roomID, std::optional<QString>("lobby"));
        QCOMPARE(m.lobbyID, m.roomID);
        QCOMPARE(m.regPHP, m_stack->webUrl().toString());
        QVERIFY(run.main->badWords.size() > 1);
        QCOMPARE(run.main->ISOCodes.size(), 26);
        QCOMPARE(run.main->myNCObject.myDeviceID, std::optional<QString>("device-1"));
    }

    void laterStartGoesStraightToLogin() {
        QTemporaryDir dir;
        {
            Run first(dir.path(), m_stack->webUrl());
            SETTLES(first, State::Agreement);
            first.main->agree();
        }
        Run second(dir.path(), m_stack->webUrl());
        SETTLES(second, State::Started);
        QCOMPARE(second.main->myNavigator->currentScreen(), QString("loginScreen"));
    }

    void declinedAgreementIsAskedAgainNextStart() {
        QTemporaryDir dir;
        {
            Run first(dir.path(), m_stack->webUrl());
            SETTLES(first, State::Agreement);
            first.main->decline();
            QCOMPARE(first.main->startupState(), State::Declined);
            QVERIFY(first.main->myNavigator->currentScreen().isEmpty());
            const rtmp::AmfObject profile = first.profiles.loadProfile();
            QVERIFY(profile.contains("agreement"));
            QVERIFY(!profile.value("agreement").toBool());
        }
        Run second(dir.path(), m_stack->webUrl());
        SETTLES(second, State::Agreement);
    }

    void probeFailure_data() {
        QTest::addColumn<DevStack::Fields>("fault");
        QTest::newRow("server error") << DevStack::Fields{{"fail", "check.txt"}};
        QTest::newRow("dropped connection") << DevStack::Fields{{"drop", "check.txt"}};
        QTest::newRow("trailing line break")
            << DevStack::Fields{{"body", "check.txt"}, {"text", "brizzolan-dev-probe\n"}};
        QTest::newRow("other body")
            << DevStack::Fields{{"body", "check.txt"}, {"text", "<html>portal</html>"}};
        QTest::newRow("empty body") << DevStack::Fields{{"body", "check.txt"}, {"text", ""}};
    }

    // Probe fails, Try Again succeeds: the spinner returns for the second
    // attempt, and that attempt asks for each document exactly once.
    void probeFailure() {
        QFETCH(DevStack::Fields, fault);
        QVERIFY(m_stack->control(fault));
        QTemporaryDir dir;
        Run run(dir.path(), m_stack->webUrl());
        SETTLES(run, State::Failed);
        QCOMPARE(run.main->errorMessage(), QString("Please check your internet connection"));
        QVERIFY(run.main->coverVisible());
        QVERIFY(!run.main->spinnerVisible());
        QCOMPARE(requests("chat02.xml"), 0);

        QVERIFY(m_stack->reset());
        run.main->tryAgain();
        QCOMPARE(run.main->startupState(), State::Attempting);
        QVERIFY(run.main->spinnerVisible());
        SETTLES(run, State::Agreement);
        QCOMPARE(requests("check.txt"), 1);
        QCOMPARE(requests("chat02.xml"), 1);
        QCOMPARE(requests("badwords.txt"), 1);
        QCOMPARE(requests("isocodes.txt"), 1);
    }

    void configurationFailure_data() {
        QTest::addColumn<DevStack::Fields>("fault");
        QTest::newRow("server error") << DevStack::Fields{{"fail", "chat02.xml"}};
        QTest::newRow("not XML") << DevStack::Fields{{"body", "chat02.xml"},
                                                     {"text", "<html><body>oops"}};
    }

    // The cover and its spinner stay under the error; Try Again probes anew
    // before asking for the document again.
    void configurationFailure() {
        QFETCH(DevStack::Fields, fault);
        QVERIFY(m_stack->control(fault));
        QTemporaryDir dir;
        Run run(dir.path(), m_stack->webUrl());
        SETTLES(run, State::Failed);
        QCOMPARE(run.main->errorMessage(), QString("XML Error, try again"));
        QVERIFY(run.main->spinnerVisible());

        QVERIFY(m_stack->reset());
        QSignalSpy started(run.main.get(), &Main::requestStarted);
        run.main->tryAgain();
        SETTLES(run, State::Agreement);
        QCOMPARE(started.first().first().toString(), QString("check.txt"));
        QCOMPARE(requests("check.txt"), 1);
        QCOMPARE(requests("chat02.xml"), 1);
    }

    void failedListsFallBackToTheBuiltInOnes() {
        QVERIFY(m_stack->control({{"fail", "badwords.txt"}, {"drop", "isocodes.txt"}}));
        QTemporaryDir dir;
        Run run(dir.path(), m_stack->webUrl());
        SETTLES(run, State::Agreement);
        QTRY_COMPARE(run.main->badWords.size(), 170);
        QTRY_COMPARE(run.main->ISOCodes.size(), 26);
    }

    void missingKeysReadAsZeroOrEmpty() {
        QVERIFY(m_stack->control(
            {{"body", "chat02.xml"},
             {"text",
              "<c><chatConfig><roomID>r9</roomID><cameraFPS>x</cameraFPS></chatConfig></c>"}}));
        QTemporaryDir dir;
        Run run(dir.path(), m_stack->webUrl());
        SETTLES(run, State::Agreement);
        QCOMPARE(run.main->camQ, 0.0);
        QVERIFY(std::isnan(run.main->camFPS));
        QCOMPARE(run.main->phpCallNumber, 0.0);
        QCOMPARE(run.main->guestMessages, QString());
        QCOMPARE(run.main->lobbyID, std::optional<QString>("r9"));
    }

    void hostDown() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        QTemporaryDir dir;
        Run run(dir.path(), QUrl(QString("http://127.0.0.1:%1/").arg(port)));
        SETTLES(run, State::Failed);
        QCOMPARE(run.main->errorMessage(), QString("Please check your internet connection"));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
