/*
 * Drives a Main built on a recording ad service and compares the calls that reach the service with
 * those expected for each trigger: start-up, a screen that opens, the user pop-up, and the places
 * that may show an interstitial. Except in startAdMob, which keeps its own objects, a test first
 * calls makeMain, then acts through ads() or a screen controller, and last reads the recorded
 * calls, the returned bool or the counter in Main. The fixture's members outlive a single test
 * function, so makeMain is what separates one row from the next.
 */
#include "AdService.h"
#include "Advertising.h"
#include "HomeScreen.h"
#include "LikesScreen.h"
#include "LoginScreen.h"
#include "Main.h"
#include "SettingsScreen.h"
#include "TestServices.h"
#include "UserMap.h"

#include <QTest>

#include <memory>

// The advertising rules over the recording service: which calls each
// trigger makes, and when the screen's counters go back to 0.
class TestAdvertising : public QObject {
    Q_OBJECT

    TestServices m_services{"ads-device"};
    // Declared before m_main so that it is destroyed after it: members go in reverse order, and
    // Main was given a bare pointer to this object.
    std::unique_ptr<RecordingAdService> m_ads;
    std::unique_ptr<Main> m_main;

    // A Main whose start-up has run; the calls are those of the triggers.
    void makeMain(bool supported, bool interstitialLoaded = false) {
        // The old Main has to go before the next line destroys the recorder it points to.
        m_main.reset();
        m_ads = std::make_unique<RecordingAdService>(supported);
        Main::Services services = m_services.services();
        // Only the ad service is replaced; the other services stay those of the fixture. Ownership
        // stays with m_ads.
        services.ads = m_ads.get();
        m_main = std::make_unique<Main>(m_services.settings(QUrl("http://127.0.0.1:1/")), services);
        // Constructing Main makes the start-up calls that startAdMob checks, so the list can only
        // be emptied after it. Otherwise the loadBanner and showBanner of start-up would be added
        // to the counts of the tests.
        m_ads->calls.clear();
        // Set directly on the recorder, with no loadInterstitial call, so a row can begin with an
        // interstitial ready and still expect 0 preloads.
        m_ads->loaded = interstitialLoaded;
    }
    Advertising& ads() { return m_main->advertising(); }

private slots:
    void startAdMob_data() {
        QTest::addColumn<bool>("supported");
        QTest::addColumn<QStringList>("calls");
        const AppSettings s = AppSettings::defaults();
        // The whole list is compared, so the order counts too: initialize comes first, and the
        // banner is loaded and shown before the interstitial is created. No loadInterstitial
        // follows, because preloading is left to the later triggers.
        QTest::newRow("supported")
            << true
            << QStringList{"initialize admob " + s.adAppId, "createBanner " + s.adBannerId,
                           "loadBanner", "showBanner", "createInterstitial " + s.adInterstitialId};
        QTest::newRow("not supported") << false << QStringList{};
    }
    void startAdMob() {
        QFETCH(bool, supported);
        QFETCH(QStringList, calls);
        // makeMain would clear the very calls compared here, so this test builds its own pair. The
        // recorder is declared before main and therefore outlives it.
        RecordingAdService service(supported);
        Main::Services services = m_services.services();
        services.ads = &service;
        Main main(m_services.settings(QUrl("http://127.0.0.1:1/")), services);
        QCOMPARE(service.calls, calls);
    }

    // Each screen's banner step as it opens.
    void screenBanners_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("calls");
        // Login shows the banner without loading it, since start-up has already made the
        // loadBanner call.
        QTest::newRow("login") << "login" << QStringList{"showBanner"};
        QTest::newRow("home") << "home" << QStringList{"hideBanner"};
        QTest::newRow("settings") << "settings" << QStringList{"loadBanner", "showBanner"};
        QTest::newRow("top users") << "likes" << QStringList{"loadBanner", "showBanner"};
        QTest::newRow("map") << "map" << QStringList{"loadBanner", "showBanner"};
    }
    void screenBanners() {
        QFETCH(QString, screen);
        QFETCH(QStringList, calls);
        for (bool supported : {true, false}) {
            makeMain(supported);
            // Lives for one pass only, so the controller is gone before the next makeMain deletes
            // the Main it was given.
            std::unique_ptr<ScreenController> controller;
            if (screen == "login")
                controller = std::make_unique<LoginScreen>();
            else if (screen == "home")
                controller = std::make_unique<HomeScreen>();
            else if (screen == "settings")
                controller = std::make_unique<SettingsScreen>();
            else if (screen == "likes")
                controller = std::make_unique<LikesScreen>();
            else
                controller = std::make_unique<UserMap>();
            // The controllers are built without arguments, so Main must be set before initialize,
            // which makes the ad calls through it.
            controller->setMain(m_main.get());
            controller->initialize();
            QStringList banner = m_ads->calls;
            // Drops what else an opening screen may call, such as interstitial steps. The test is
            // on the end of the entry: "showBanner" stays, while a "createBanner" entry ends with
            // its id and is not matched by its name.
            banner.removeIf([](const QString& call) { return !call.endsWith("Banner"); });
            QCOMPARE(banner, supported ? calls : QStringList{});
        }
    }

    void userPopupBanner_data() {
        // The counter goes back to 0 at every second opening, and that opening reloads. So reloads
        // is openings / 2 in whole numbers and the interval is the remainder: 3 openings give 1
        // reload and 1.0, 6 give 3 reloads and 0.0.
        QTest::addColumn<int>("openings");
        QTest::addColumn<int>("reloads");
        QTest::addColumn<double>("bannerInterval");
        QTest::newRow("first opening shows only") << 1 << 0 << 1.0;
        QTest::newRow("second reloads") << 2 << 1 << 0.0;
        QTest::newRow("third") << 3 << 1 << 1.0;
        QTest::newRow("every second after that") << 6 << 3 << 0.0;
    }
    void userPopupBanner() {
        QFETCH(int, openings);
        QFETCH(int, reloads);
        QFETCH(double, bannerInterval);
        // The counter is a member of Main, so a new Main starts each row afresh.
        makeMain(true);
        for (int i = 0; i < openings; ++i)
            ads().userPopupOpened();
        QCOMPARE(m_ads->count("showBanner"), openings);
        QCOMPARE(m_ads->count("loadBanner"), reloads);
        QCOMPARE(m_main->bannerInterval, bannerInterval);
    }

    // The home screen's three rows: a closed broadcast (preload from 2),
    // the user pop-up's close (from 3) and a room change (from 2, shown at
    // roomChangeN).
    void homeInterstitial_data() {
        // An interstitial is shown when the count has reached showFrom and one is loaded. A
        // preload is made when the count has reached preloadFrom and none is loaded. The rows
        // therefore never expect both from one call.
        QTest::addColumn<int>("preloadFrom");
        QTest::addColumn<double>("showFrom");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("preloads");
        QTest::addColumn<bool>("shown");
        const int broadcast = Advertising::preloadAfterBroadcast;
        const int popup = Advertising::preloadAfterUserPopup;
        const int rooms = Advertising::preloadAfterRoomChanges;
        QTest::newRow("broadcast, first view") << broadcast << 9.0 << 1 << false << false << false;
        QTest::newRow("broadcast, second view preloads")
            << broadcast << 9.0 << 2 << false << true << false;
        QTest::newRow("broadcast, loaded is not loaded again")
            << broadcast << 9.0 << 5 << true << false << false;
        QTest::newRow("broadcast, ninth view shows")
            << broadcast << 9.0 << 9 << true << false << true;
        // The count is high enough, but with nothing loaded the call can only preload and return
        // false; the show is left to a later trigger.
        QTest::newRow("broadcast, ninth view, load not done")
            << broadcast << 9.0 << 9 << false << true << false;
        // With showFrom at 0 the first view already qualifies. The preload threshold does not hold
        // back a show: 1 is below 2, yet the loaded interstitial appears.
        QTest::newRow("CamViews missing: 0 shows at once, once loaded")
            << broadcast << 0.0 << 1 << true << false << true;
        QTest::newRow("CamViews missing, nothing loaded")
            << broadcast << 0.0 << 1 << false << false << false;
        // The same count of 2 preloads after a broadcast; here the threshold is 3.
        QTest::newRow("pop-up close, two views do not preload")
            << popup << 9.0 << 2 << false << false << false;
        QTest::newRow("pop-up close, third view preloads")
            << popup << 9.0 << 3 << false << true << false;
        QTest::newRow("room change, first") << rooms << 3.0 << 1 << false << false << false;
        QTest::newRow("room change, second preloads")
            << rooms << 3.0 << 2 << false << true << false;
        QTest::newRow("room change, third shows") << rooms << 3.0 << 3 << true << false << true;
    }
    void homeInterstitial() {
        QFETCH(int, preloadFrom);
        QFETCH(double, showFrom);
        QFETCH(int, count);
        QFETCH(bool, loaded);
        QFETCH(bool, preloads);
        QFETCH(bool, shown);
        makeMain(true, loaded);
        QCOMPARE(ads().homeInterstitial(count, preloadFrom, showFrom), shown);
        // The exact number is compared, so a second load in the same call would fail as well.
        QCOMPARE(m_ads->count("loadInterstitial"), preloads ? 1 : 0);
        QCOMPARE(m_ads->count("showInterstitial"), shown ? 1 : 0);
    }

    // The picture pop-ups: the show test first, the preload only when
    // nothing was shown and no interstitial is on screen.
    void pictureInterstitial_data() {
        // Unlike the home rule, this one takes no thresholds from the caller: the first picture
        // already preloads, and the fourth is the first to show.
        QTest::addColumn<int>("picViews");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("showing");
        QTest::addColumn<bool>("preloads");
        QTest::addColumn<bool>("shown");
        QTest::newRow("first picture preloads") << 1 << false << false << true << false;
        QTest::newRow("third picture, loaded: nothing") << 3 << true << false << false << false;
        QTest::newRow("fourth picture, loaded: shown") << 4 << true << false << false << true;
        QTest::newRow("fourth picture, nothing loaded: preload")
            << 4 << false << false << true << false;
        // By its count and loaded flag this row would preload like the first one; only the showing
        // flag prevents it.
        QTest::newRow("an interstitial on screen: no preload")
            << 2 << false << true << false << false;
    }
    void pictureInterstitial() {
        QFETCH(int, picViews);
        QFETCH(bool, loaded);
        QFETCH(bool, showing);
        QFETCH(bool, preloads);
        QFETCH(bool, shown);
        makeMain(true, loaded);
        m_ads->showing = showing;
        QCOMPARE(ads().pictureInterstitial(picViews), shown);
        QCOMPARE(m_ads->count("loadInterstitial"), preloads ? 1 : 0);
        QCOMPARE(m_ads->count("showInterstitial"), shown ? 1 : 0);
    }

    // A shown interstitial is not loaded any more: the next show needs a
    // new preload that has finished.
    void shownCountsAsNotLoaded() {
        // Three calls with the same count of 9, told apart by the loaded state alone: the first
        // shows and uses up the interstitial, the second finds none and preloads, and the third
        // shows again once that load has finished.
        makeMain(true, true);
        QVERIFY(ads().homeInterstitial(9, Advertising::preloadAfterBroadcast, 9));
        m_ads->closeInterstitial();
        QVERIFY(!ads().homeInterstitial(9, Advertising::preloadAfterBroadcast, 9));
        // One load over both calls: it belongs to the refused show, as the successful one does not
        // preload.
        QCOMPARE(m_ads->count("loadInterstitial"), 1);
        m_ads->finishInterstitialLoad();
        QVERIFY(ads().homeInterstitial(9, Advertising::preloadAfterBroadcast, 9));
    }

    void withoutServiceNoStepRuns() {
        // The interstitial is marked as loaded and the counts below are well past the thresholds,
        // so only the missing support can keep the steps from running.
        makeMain(false, true);
        ads().userPopupOpened();
        QVERIFY(!ads().homeInterstitial(20, 2, 0));
        QVERIFY(!ads().pictureInterstitial(10));
        QCOMPARE(m_ads->calls, QStringList{});
        QCOMPARE(m_main->bannerInterval, 0.0);
        // A run made without any service at all.
        Main::Services none = m_services.services();
        // A null service is a valid set-up and must behave like an unsupported one. reloadBanner
        // returns nothing to compare, so that step passes by coming back without a crash.
        none.ads = nullptr;
        Main bare(m_services.settings(QUrl("http://127.0.0.1:1/")), none);
        QVERIFY(!bare.advertising().isSupported());
        bare.advertising().reloadBanner();
        QVERIFY(!bare.advertising().pictureInterstitial(10));
    }
};

QTEST_MAIN(TestAdvertising)
#include "tst_advertising.moc"
