/*
 * Carries the results of Startup into Main and opens the first screen. The constructor connects
 * the signals, addedToStage() registers the screens and starts the work, and each result is stored
 * in Main as it arrives. Two flags, one for the finished start-up and one for the built view, meet
 * in showFirstScreenWhenReady(), so either may come first. A caller that builds a window calls
 * awaitView() before addedToStage() and viewReady() afterwards.
 */
#include "AppStart.h"

#include "KeepAwake.h"
#include "Main.h"
#include "ScreenTable.h"
#include "Startup.h"

#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcAppStart, "brizzolan.app.start")

namespace {
// A camera rate that is no number or below one (zero once made whole)
// would keep every broadcast from starting; the start value stands in.
double cameraRate(const RemoteConfig& config, const QString& key, double startValue) {
    const double value = config.number(key);
    // NaN needs its own test, because NaN < 1 is false. A rate of 0.5 is replaced by the start
    // value, while 1 is kept.
    if (std::isnan(value) || value < 1) {
        // The log gets at most 40 characters of the configured text, however long it is.
        qCWarning(lcAppStart).noquote()
            << key << "is no rate:" << config.text(key).left(40) << "- it stays" << startValue;
        return startValue;
    }
    return value;
}

// Every value the configuration document gives, under the app's names.
void storeConfiguration(Main& main, const RemoteConfig& config) {
    main.SERVER_CONF = config;
    main.needsUpdate = config.number(QStringLiteral("needsUpdate"));
    main.countryPHP = config.text(QStringLiteral("countryPHP"));
    main.rtmpURL = config.text(QStringLiteral("serverURI"));
    main.streamURL = config.text(QStringLiteral("streamURL"));
    main.rtmpURLP2P = config.text(QStringLiteral("P2PURI"));
    main.roomID = config.text(QStringLiteral("roomID"));
    main.camQ = cameraRate(config, QStringLiteral("cameraQ"), Main::startCamQ);
    main.camFPS = cameraRate(config, QStringLiteral("cameraFPS"), Main::startCamFPS);
    main.maxReports = config.number(QStringLiteral("maxReports"));
    main.roomChangeN = config.number(QStringLiteral("RoomChangeQ"));
    main.camViews = config.number(QStringLiteral("CamViews"));
    main.guestMessages = config.text(QStringLiteral("guestMessages"));
    main.moderatePHP = config.text(QStringLiteral("moderatePHP"));
    main.addMapURL = config.text(QStringLiteral("addMapURL"));
    main.userMapURL = config.text(QStringLiteral("userMapURL"));
    main.topUsersPHP = config.text(QStringLiteral("topUsersPHP"));
    main.topUsersMenPHP = config.text(QStringLiteral("topUsersMenPHP"));
    main.regPHP = config.text(QStringLiteral("regPHP"));
    main.phpCallNumber = config.number(QStringLiteral("phpCallNumber"));
    // Taken from the roomID stored above, so this line has to stay after that one.
    main.lobbyID = main.roomID;
}
} // namespace

// Everything is connected here, before addedToStage() starts the first attempt, so no result can
// arrive unheard. The profiles service is dereferenced and must exist; Startup is a child of this
// object and is deleted with it.
AppStart::AppStart(Main& main, QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_startup(new Startup(main.settings(), main.myLang, main.services().network,
                            *main.services().profiles, this)) {
    connect(m_startup, &Startup::languageLoaded, &m_main, &Main::setLanguage);
    connect(m_startup, &Startup::configurationLoaded, this,
            [this](const RemoteConfig& config) { storeConfiguration(m_main, config); });
    connect(m_startup, &Startup::badWordsReady, this,
            [this](const QStringList& words) { m_main.badWords = words; });
    connect(m_startup, &Startup::countryCodesReady, this,
            [this](const QStringList& codes) { m_main.ISOCodes = codes; });
    connect(m_startup, &Startup::readyForLogin, this, [this] {
        m_startupDone = true;
        showFirstScreenWhenReady();
    });
}

void AppStart::addedToStage() {
    m_main.NAVIGATOR_DATA = NavigatorData{};
    // Connected before a first screen can be set, so the record includes that one.
    connect(m_main.myNavigator, &Navigator::showScreen, this, [this](const QString& id) {
        m_main.NAVIGATOR_DATA.lastScreenId = id;
        ++m_main.NAVIGATOR_DATA.screensShown;
    });
    ScreenTable::registerAll(*m_main.myNavigator);
    // Comes after registerAll(), since the end of the start-up leads to setRootScreen(), which
    // needs the screens to be known.
    m_startup->checkInternetConn();
    // The service is optional; without one, this step is skipped.
    if (KeepAwake* keepAwake = m_main.services().keepAwake) {
        keepAwake->keepAwake();
    }
}

void AppStart::viewReady() {
    m_viewReady = true;
    showFirstScreenWhenReady();
}

// Called from both sides, and the later one passes the test. Without awaitView() the view counts
// as ready from the start, so the end of the start-up alone shows the screen.
void AppStart::showFirstScreenWhenReady() {
    if (m_startupDone && m_viewReady) {
        m_main.myNavigator->setRootScreen(QString::fromLatin1(ScreenTable::firstScreen));
    }
}
