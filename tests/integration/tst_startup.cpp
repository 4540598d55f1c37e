/*
 * Drives the app's start-up from the connection probe to the login screen and checks its states,
 * cover, requests, stored profile and the configuration it leaves in Main. A test sets any fault
 * on the host first and then builds a Run, because the Run's constructor already begins the
 * attempt. SETTLES turns the event loop until the expected state is reached or 15 seconds pass;
 * the test then answers with agree, decline or tryAgain and compares the results. One DevStack
 * serves the whole class and is reset before each test, so faults and request counts do not carry
 * over.
 */
#include "AppSettings.h"
#include "AppStart.h"
#include "DevStack.h"
#include "DeviceId.h"
#include "KeepAwake.h"
#include "Main.h"
#include "MemoryCredentialStore.h"
#include "NavigationEvents.h"
#include "Navigator.h"
#include "ProfileManager.h"
#include "RemoteConfig.h"
#include "ScriptedWebHost.h"
#include "Startup.h"
#include "StoredProfile.h"

#include <QNetworkAccessManager>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using State = Startup::State;
// Lets a Profile travel in a QVariant, which the "stored" column of profileAtCreation_data relies
// on.
Q_DECLARE_METATYPE(Profile)

#define SETTLES(run, expected) QTRY_COMPARE_WITH_TIMEOUT(run.startup().state(), expected, 15000)

// One run of the app's start-up against the real dev web host, wired as the
// program wires it, with the profile in a temporary data directory that
// outlives the run, so that a "restart" is a second run on the same
// directory.
struct Run {
    // The order of the members matters. credentials must exist before profiles, whose constructor
    // takes its address, and destruction runs backwards, so start goes first, then main, and only
    // then the services that main was given pointers to.
    QNetworkAccessManager network;
    MemoryCredentialStore credentials;
    ProfileManager profiles;
    FixedDeviceId deviceId{"device-1"};
    RecordingKeepAwake keepAwake;
    std::unique_ptr<Main> main;
    std::unique_ptr<AppStart> start;

    // With None the login screen may appear as soon as the start-up is through. With Follows the
    // run calls awaitView first, and the test must call viewReady itself before the screen is
    // shown.
    enum class View { None, Follows };

    // beforeStage gets the Startup after it has been created but before addedToStage, so a signal
    // connected there also catches the first request of the attempt.
    Run(const QString& dataDir, const QUrl& host,
        const std::function<void(Startup&)>& beforeStage = nullptr, View view = View::None)
        : profiles(dataDir, &credentials) {
        AppSettings settings = AppSettings::defaults();
        settings.configHost = host.toString();
        settings.dataDir = dataDir;
        settings.lang = "en-GB";
        main = std::make_unique<Main>(settings,
                                      Main::Services{&network, &profiles, &deviceId, &keepAwake});
        start = std::make_unique<AppStart>(*main);
        if (beforeStage) {
            beforeStage(startup());
        }
        if (view == View::Follows) {
            // Must come before addedToStage, so that the start-up already knows about the pending
            // view when it begins.
            start->awaitView();
        }
        start->addedToStage();
    }

    Startup& startup() const { return *start->startup(); }
};

class TestStartup : public QObject {
    Q_OBJECT

    std::unique_ptr<DevStack> m_stack;

    // Requests for a path since the last reset of the stack. A path that was never asked for has
    // no entry and reads as 0, which probeFailure uses to show that the document was not fetched.
    int requests(const QString& path) { return m_stack->stats().value(path).toInt(); }

private slots:
    // Qt Test calls this once before the first test. If the host does not come up, the whole class
    // fails here with the stack's own error text instead of failing test by test.
    void initTestCase() {
        m_stack = std::make_unique<DevStack>(QStringList{"--no-media"});
        QVERIFY2(m_stack->start(), qPrintable(m_stack->errorString()));
    }

    // Qt Test calls this before each test function and again before each data row, so one row's
    // fault cannot reach the next.
    void init() { QVERIFY(m_stack->reset()); }

    void helpNamesTheProgram() {
        QProcess app;
        app.start(BRIZZOLAN_APP_EXECUTABLE, {"--help"});
        // Also returns false when the program could not be started, so a missing executable fails
        // here and not at the output check. The exit code means something only once the process
        // has ended.
        QVERIFY(app.waitForFinished(20000));
        QCOMPARE(app.exitCode(), 0);
        const QString help = QString::fromLocal8Bit(app.readAllStandardOutput());
        QVERIFY2(
            help.startsWith(QStringLiteral("Usage: %1 [options]\n").arg(BRIZZOLAN_APP_EXECUTABLE)),
            qPrintable(help));
    }

    void firstStartAsksForTheAgreementThenShowsLogin() {
        QTemporaryDir dir;
        Run run(dir.path(), m_stack->webUrl());
        // The profile gained showFlags before anything was fetched.
        QCOMPARE(storedProfile(run.profiles).showFlags, true);
        // No event loop turns between building the run and this line, so these checks see the
        // attempt before a reply has been handled here.
        QCOMPARE(run.startup().state(), State::Attempting);
        QVERIFY(run.startup().coverVisible());
        QVERIFY(run.startup().spinnerVisible());
        QCOMPARE(run.keepAwake.requests, 1);

        SETTLES(run, State::Agreement);
        QVERIFY(!run.startup().coverVisible());
        // No screen is on the stack while the agreement is being asked; loginScreen arrives only
        // through agree().
        QVERIFY(run.main->myNavigator->currentScreen().isEmpty());
        QCOMPARE(run.main->text("agreeTitle"), QString("PRIVACY POLICY"));

        // agree() does its work before it returns: the state, the screen and the stored agreement
        // are compared right after it without waiting.
        run.startup().agree();
        QCOMPARE(run.startup().state(), State::Started);
        QCOMPARE(run.main->myNavigator->currentScreen(), QString("loginScreen"));
        QCOMPARE(storedProfile(run.profiles).agreement, true);

        // Every value came from the host's document.
        const auto served = RemoteConfig::parse(m_stack->get("chat02.xml").body);
        // Has to hold before served is dereferenced in the loops below.
        QVERIFY(served);
        const Main& m = *run.main;
        // Pairs each key of the document with the field it ends up in; the names often differ, as
        // with serverURI and rtmpURL. value_or turns a roomID that was never set into "unset",
        // which then fails as an ordinary mismatch.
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
        // The fields are widened to double so that one loop can compare them all. QCOMPARE allows
        // doubles a small relative tolerance.
        const QList<std::pair<QString, double>> numbers = {
            {"needsUpdate", m.needsUpdate},    {"cameraQ", m.camQ},
            {"cameraFPS", m.camFPS},           {"maxReports", m.maxReports},
            {"RoomChangeQ", m.roomChangeN},    {"CamViews", m.camViews},
            {"phpCallNumber", m.phpCallNumber}};
        for (const auto& [key, stored] : numbers) {
            QCOMPARE(stored, served->number(key));
        }
        // The loops above compare with RemoteConfig's own reading of the document, so a key it
        // misread would look equal on both sides. The literal here ties one value down
        // independently.
        QCOMPARE(m.roomID, std::optional<QString>("lobby"));
        QCOMPARE(m.lobbyID, m.roomID);
        QCOMPARE(m.regPHP, m_stack->webUrl().toString());
        // The built-in lists, with 170 and 26 entries, satisfy these two checks as well;
        // requestsOfOneAttempt checks that the served entries are the ones taken.
        QVERIFY(run.main->badWords.size() > 1);
        QCOMPARE(run.main->ISOCodes.size(), 26);
        QCOMPARE(run.main->myNCObject.myDeviceID, std::optional<QString>("device-1"));
    }

    // Only isFlagged is taken from the profile at creation, and showFlags is
    // written only where it is missing: a user's "off" survives the start.
    void profileAtCreation_data() {
        QTest::addColumn<Profile>("stored");
        QTest::addColumn<bool>("isFlagged");
        QTest::addColumn<bool>("showFlags");
        // Profile{} leaves both fields unset, which is not the same as false: the unset showFlags
        // becomes true, while the unset isFlagged reads as false in Main.
        QTest::newRow("first start") << Profile{} << false << true;
        QTest::newRow("flagged") << Profile{.isFlagged = true} << true << true;
        QTest::newRow("not flagged") << Profile{.isFlagged = false} << false << true;
        QTest::newRow("flags turned off") << Profile{.showFlags = false} << false << false;
        QTest::newRow("flagged, flags turned off")
            << Profile{.isFlagged = true, .showFlags = false} << true << false;
    }

    // Builds Main alone, without a Run, so nothing but its constructor can have changed the
    // profile. The preset must be written first, because Main reads the profile while it is being
    // created.
    void profileAtCreation() {
        QFETCH(Profile, stored);
        QFETCH(bool, isFlagged);
        QFETCH(bool, showFlags);
        QTemporaryDir dir;
        ProfileManager profiles(dir.path(), nullptr);
        preset(profiles, stored);
        QNetworkAccessManager network;
        AppSettings settings = AppSettings::defaults();
        settings.dataDir = dir.path();
        const Main main(settings, {&network, &profiles});
        QCOMPARE(main.isFlagged, isFlagged);
        const Profile after = storedProfile(profiles);
        QCOMPARE(after.showFlags, showFlags);
        // Creation must leave isFlagged as it was, including unset: reading it as false must not
        // write false back.
        QCOMPARE(after.isFlagged, stored.isFlagged);
        QVERIFY(after == profiles.profile());
    }

    // The five screens answer the events each one is registered with; any
    // other event leaves the stack as it is.
    void screensAndTheirEvents_data() {
        // The expected stack is listed from bottom to top. It starts with loginScreen in every
        // row, since that is where agree() leaves the run.
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("stack");
        QTest::newRow("enter") << QStringList{navigation::goHomeScreen}
                               << QStringList{"loginScreen", "homeScreen"};
        // goLogin puts a second loginScreen on top and does not go back to the one at the bottom,
        // hence three entries.
        QTest::newRow("home to login pushes")
            << QStringList{navigation::goHomeScreen, navigation::goLogin}
            << QStringList{"loginScreen", "homeScreen", "loginScreen"};
        QTest::newRow("home to map and back")
            << QStringList{navigation::goHomeScreen, navigation::goMap, navigation::complete}
            << QStringList{"loginScreen", "homeScreen"};
        // goMap comes last and is ignored, because likesScreen is on top by then and does not
        // answer it.
        QTest::newRow("home to likes")
            << QStringList{navigation::goHomeScreen, navigation::goLikes, navigation::goMap}
            << QStringList{"loginScreen", "homeScreen", "likesScreen"};
        // goMap adds a screen on top of settingsScreen, complete takes it off again, and goLikes
        // then starts from settingsScreen, which leaves four entries.
        QTest::newRow("settings to map and likes")
            << QStringList{navigation::goHomeScreen, navigation::goSettings, navigation::goMap,
                           navigation::complete, navigation::goLikes}
            << QStringList{"loginScreen", "homeScreen", "settingsScreen", "likesScreen"};
        QTest::newRow("settings answers no home events")
            << QStringList{navigation::goHomeScreen, navigation::goSettings, navigation::goSettings,
                           navigation::goLogin, navigation::goHomeScreen}
            << QStringList{"loginScreen", "homeScreen", "settingsScreen"};
        QTest::newRow("login answers only entry")
            << QStringList{navigation::goSettings, navigation::goMap, navigation::goLikes,
                           navigation::goLogin, navigation::complete}
            << QStringList{"loginScreen"};
    }

    void screensAndTheirEvents() {
        QFETCH(QStringList, events);
        QFETCH(QStringList, stack);
        QTemporaryDir dir;
        Run run(dir.path(), m_stack->webUrl());
        SETTLES(run, State::Agreement);
        run.startup().agree();
        Navigator& navigator = *run.main->myNavigator;
        for (const QString& event : events) {
            // The screen on top decides what an event does, so the order of the events is part of
            // each case. Dispatching takes effect at once, and the stack is compared without
            // waiting.
            navigator.dispatch(event);
        }
        QCOMPARE(navigator.stack(), stack);
        for (const QString& id : stack) {
            QVERIFY2(navigator.viewOf(id).isValid(), qPrintable(id));
        }
    }

    // What one attempt asks the configuration host for: the probe as it is,
    // then the document and both lists, each with a fresh random fraction
    // as its query, which defeats caches.
    void requestsOfOneAttempt() {
        ScriptedWebHost host;
        QVERIFY(host.listen());
        // The probe passes only if the body equals the sentinel from the settings, and the other
        // three requests are made only after it has passed.
        host.script("check.txt", {200, AppSettings::defaults().sentinel.toUtf8()});
        host.script("chat02.xml", {200, "<c><chatConfig><roomID>r1</roomID></chatConfig></c>"});
        // The comma at the end is deliberate: the text splits into "aa", "bb" and an empty third
        // entry, and the check at the end of the test expects all three.
        host.script("badwords.txt", {200, "aa,bb,"});
        host.script("isocodes.txt", {200, "iq"});
        QTemporaryDir dir;
        QStringList started;
        // The connection is made before the attempt begins; connecting after the constructor would
        // miss "check.txt". The list is declared before the run and so outlives the lambda that
        // refers to it.
        Run run(dir.path(), host.url(), [&started](Startup& startup) {
            QObject::connect(&startup, &Startup::requestStarted,
                             [&started](const QString& what) { started.append(what); });
        });
        SETTLES(run, State::Agreement);
        // The agreement can be reached while the lists are still on their way, so the number of
        // requests is waited for and not just read.
        QTRY_COMPARE(host.requests.size(), 4);
        QCOMPARE(started, (QStringList{"check.txt", "chat02.xml", "badwords.txt", "isocodes.txt"}));

        // The three after the probe may reach the host in any order.
        QCOMPARE(host.requests.first().path, QString("check.txt"));
        QVERIFY(host.requests.first().query.isEmpty());
        QHash<QString, QByteArray> queries;
        for (const ScriptedWebHost::Request& request : host.requests) {
            QCOMPARE(request.method, QByteArray("GET"));
            if (request.path != "check.txt") {
                queries.insert(request.path, request.query);
            }
        }
        // Three different paths besides the probe, out of four requests in all, mean that each
        // document was asked for exactly once.
        QCOMPARE(queries.size(), 3);
        QSet<QByteArray> distinct;
        for (const QByteArray& query : queries) {
            bool number = false;
            const double fraction = QString::fromLatin1(query).toDouble(&number);
            QVERIFY2(number && fraction >= 0 && fraction < 1, query.constData());
            distinct.insert(query);
        }
        QCOMPARE(distinct.size(), 3);
        QTRY_COMPARE(run.main->badWords, (QStringList{"aa", "bb", ""}));
        QTRY_COMPARE(run.main->ISOCodes, QStringList{"iq"});
    }

    void laterStartGoesStraightToLogin() {
        QTemporaryDir dir;
        {
            // The inner scope ends the first run before the second opens the same directory, so
            // the agreement can reach the second run only through what was stored.
            Run first(dir.path(), m_stack->webUrl());
            SETTLES(first, State::Agreement);
            first.startup().agree();
        }
        Run second(dir.path(), m_stack->webUrl());
        SETTLES(second, State::Started);
        QCOMPARE(second.main->myNavigator->currentScreen(), QString("loginScreen"));
    }

    // The window is built while the start-up runs: the login screen waits
    // for it, whichever of the two ends first, and is shown once.
    void loginWaitsForTheView_data() {
        QTest::addColumn<bool>("viewFirst");
        QTest::newRow("start-up first") << false;
        QTest::newRow("view first") << true;
    }

    void loginWaitsForTheView() {
        QFETCH(bool, viewFirst);
        QTemporaryDir dir;
        {
            // This run only stores the agreement, so that the second run gets to Started without
            // anyone having to answer.
            Run first(dir.path(), m_stack->webUrl());
            SETTLES(first, State::Agreement);
            first.startup().agree();
        }
        Run run(dir.path(), m_stack->webUrl(), nullptr, Run::View::Follows);
        // Attached before the event loop has turned and before viewReady, so no showing of the
        // login screen can slip past the count.
        QSignalSpy shown(run.main->myNavigator, &Navigator::showScreen);
        if (viewFirst) {
            run.start->viewReady();
            QCOMPARE(shown.size(), 0);
        }
        SETTLES(run, State::Started);
        if (!viewFirst) {
            // The start-up has reached Started, yet nothing is shown until the view reports ready;
            // viewReady then shows the screen before it returns.
            QCOMPARE(shown.size(), 0);
            QVERIFY(run.main->myNavigator->currentScreen().isEmpty());
            run.start->viewReady();
        }
        // Holds for both orders: whichever side ends second triggers the screen, and it does so
        // once.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().first().toString(), QString("loginScreen"));
        QCOMPARE(run.main->myNavigator->currentScreen(), QString("loginScreen"));
    }

    void declinedAgreementIsAskedAgainNextStart() {
        QTemporaryDir dir;
        {
            Run first(dir.path(), m_stack->webUrl());
            SETTLES(first, State::Agreement);
            first.startup().decline();
            QCOMPARE(first.startup().state(), State::Declined);
            QVERIFY(first.main->myNavigator->currentScreen().isEmpty());
            // Declining leaves the stored agreement at false, which is why the next start stops at
            // the agreement again.
            QCOMPARE(storedProfile(first.profiles).agreement, false);
        }
        Run second(dir.path(), m_stack->webUrl());
        SETTLES(second, State::Agreement);
    }

    void probeFailure_data() {
        QTest::addColumn<DevStack::Fields>("fault");
        QTest::newRow("server error") << DevStack::Fields{{"fail", "check.txt"}};
        QTest::newRow("dropped connection") << DevStack::Fields{{"drop", "check.txt"}};
        // The body is compared exactly and not trimmed, so even a line break at the end makes the
        // probe fail.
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
        QCOMPARE(run.startup().errorMessage(), QString("Please check your internet connection"));
        QVERIFY(run.startup().coverVisible());
        QVERIFY(!run.startup().spinnerVisible());
        // The probe guards the rest: while it fails, the configuration document is not requested.
        QCOMPARE(requests("chat02.xml"), 0);

        // Lifts the fault and sets the counts back to zero, so the counts at the end belong to the
        // second attempt alone.
        QVERIFY(m_stack->reset());
        run.startup().tryAgain();
        QCOMPARE(run.startup().state(), State::Attempting);
        QVERIFY(run.startup().spinnerVisible());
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
        // The document is well formed and has a roomID; only the 300 * 1024 = 307200 bytes of
        // padding in its comment make it fail, so this row tests the length and not the parsing.
        QTest::newRow("a document too long to take")
            << DevStack::Fields{{"body", "chat02.xml"},
                                {"text", "<c><chatConfig><roomID>r1</roomID></chatConfig><!--" +
                                             QByteArray(300 * 1024, 'x') + "--></c>"}};
    }

    // The cover and its spinner stay under the error; Try Again probes anew
    // before asking for the document again.
    void configurationFailure() {
        QFETCH(DevStack::Fields, fault);
        QVERIFY(m_stack->control(fault));
        QTemporaryDir dir;
        Run run(dir.path(), m_stack->webUrl());
        SETTLES(run, State::Failed);
        QCOMPARE(run.startup().errorMessage(), QString("XML Error, try again"));
        // Differs from a failed probe, where the spinner is hidden and only the cover stays.
        QVERIFY(run.startup().spinnerVisible());

        QVERIFY(m_stack->reset());
        // Created after the first attempt has failed, so its first entry is the first request of
        // the second attempt.
        QSignalSpy started(&run.startup(), &Startup::requestStarted);
        run.startup().tryAgain();
        SETTLES(run, State::Agreement);
        QCOMPARE(started.first().first().toString(), QString("check.txt"));
        QCOMPARE(requests("check.txt"), 1);
        QCOMPARE(requests("chat02.xml"), 1);
    }

    void failedListsFallBackToTheBuiltInOnes_data() {
        QTest::addColumn<DevStack::Fields>("fault");
        QTest::newRow("server error, dropped connection")
            << DevStack::Fields{{"fail", "badwords.txt"}, {"drop", "isocodes.txt"}};
        // If such a list were taken, it would give two entries, the long one and "y", which cannot
        // be mistaken for the built-in 170 or 26.
        const QByteArray tooLong = QByteArray(300 * 1024, 'x') + ",y";
        QTest::newRow("lists too long to take") << DevStack::Fields{{"body", "badwords.txt"},
                                                                    {"text", tooLong},
                                                                    {"body", "isocodes.txt"},
                                                                    {"text", tooLong}};
    }

    void failedListsFallBackToTheBuiltInOnes() {
        QFETCH(DevStack::Fields, fault);
        QVERIFY(m_stack->control(fault));
        QTemporaryDir dir;
        Run run(dir.path(), m_stack->webUrl());
        // A failed list does not stop the start-up: the agreement is reached without an error and
        // without tryAgain.
        SETTLES(run, State::Agreement);
        // Waited for, because a list request may end after the agreement has been reached.
        QTRY_COMPARE(run.main->badWords.size(), 170);
        QTRY_COMPARE(run.main->ISOCodes.size(), 26);
    }

    void missingKeysReadAsZeroEmptyOrStartValue() {
        // Only roomID is usable here: cameraFPS is present but not a number, and the other keys
        // are absent, so one document covers both cases.
        QVERIFY(m_stack->control(
            {{"body", "chat02.xml"},
             {"text",
              "<c><chatConfig><roomID>r9</roomID><cameraFPS>x</cameraFPS></chatConfig></c>"}}));
        QTemporaryDir dir;
        Run run(dir.path(), m_stack->webUrl());
        SETTLES(run, State::Agreement);
        // Camera rates that are missing or no number keep their start values.
        QCOMPARE(run.main->camQ, Main::startCamQ);
        QCOMPARE(run.main->camFPS, Main::startCamFPS);
        QCOMPARE(run.main->phpCallNumber, 0.0);
        QCOMPARE(run.main->guestMessages, QString());
        QCOMPARE(run.main->lobbyID, std::optional<QString>("r9"));
    }

    void hostDown() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // The system picks a free port, which has to be read before close(), as a server that is
        // not listening reports port 0. After closing, nothing listens there and connections are
        // refused.
        const quint16 port = closed.serverPort();
        closed.close();
        QTemporaryDir dir;
        Run run(dir.path(), QUrl(QString("http://127.0.0.1:%1/").arg(port)));
        SETTLES(run, State::Failed);
        // An unreachable host gives the same message as a probe that was answered wrongly.
        QCOMPARE(run.startup().errorMessage(), QString("Please check your internet connection"));
    }
};

// Runs the tests on a QCoreApplication, which supplies the event loop that the network and the
// QTRY macros need without requiring a display.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
