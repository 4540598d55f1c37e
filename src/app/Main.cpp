#include "Main.h"

#include "ConnectionChecker.h"
#include "CredentialStore.h"
#include "DeviceId.h"
#include "KeepAwake.h"
#include "ProfileManager.h"
#include "SoundPlayer.h"
#include "WebAnswer.h"
#include "WebRequest.h"
#include "WordLists.h"

#include <QJSEngine>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcMain, "brizzolan.main")

namespace {
QPointer<Main> s_instance;

// The configuration document and the lists are a few kilobytes; a host
// that sends far more is cut off rather than read into memory.
constexpr qint64 maxStartupAnswerBytes = 256 * 1024;

const QUrl screenView(const char* file) {
    return QUrl(QStringLiteral("qrc:/qt/qml/Brizzolan/qml/screens/") + QLatin1String(file));
}
} // namespace

void Main::setInstance(Main* main) {
    s_instance = main;
}

Main* Main::create(QQmlEngine*, QJSEngine*) {
    Q_ASSERT(s_instance);
    QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
    return s_instance;
}

Main::Main(const AppSettings& settings, const Services& services, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_services(services) {
    adMobAppID = settings.adAppId;
    adMobBannerID = settings.adBannerId;
    adMobID = settings.adInterstitialId;
    myNCObject.myDeviceID = services.deviceId ? services.deviceId->id() : QString();
    _toast = services.toast;
    myNavigator = new Navigator(this);
    m_alerts = new Alerts(this);
    TEXTURE_CACHE = new TextureCache(TextureCache::defaultLimit, this);
    m_soundPlayer = std::make_unique<SoundPlayer>(services.profiles, services.sounds);

    tempProfile = services.profiles->loadProfile();
    myLang = Language::twoLetters(settings.lang);
    loadLanguage();
    if (tempProfile.value(QStringLiteral("agreement")).toBool()) {
        agreement = true;
    }
    if (tempProfile.value(QStringLiteral("isFlagged")).toBool()) {
        isFlagged = true;
    }
    if (!tempProfile.contains(QStringLiteral("showFlags"))) {
        tempProfile.set(QStringLiteral("showFlags"), true);
        services.profiles->saveProfile(tempProfile);
    }
}

Main::~Main() = default;

void Main::toast(const QString& message, bool longNotice) const {
    if (_toast && !message.isEmpty()) {
        _toast->show(message, longNotice);
    } else {
        qCInfo(lcMain).noquote() << "notice:" << message;
    }
}

InAppToast* Main::inAppToast() const {
    return qobject_cast<InAppToast*>(_toast);
}

void Main::addedToStageHandler() {
    NAVIGATOR_DATA = NavigatorData{};
    connect(myNavigator, &Navigator::showScreen, this, [this](const QString& id) {
        NAVIGATOR_DATA.lastScreenId = id;
        ++NAVIGATOR_DATA.screensShown;
        emit viewChanged(id);
    });
    registerScreens();
    checkInternetConn();
    if (m_services.keepAwake) {
        m_services.keepAwake->keepAwake();
    }
}

void Main::registerScreens() {
    myNavigator->registerScreen(QStringLiteral("loginScreen"),
                                {screenView("LoginScreenView.qml"),
                                 {{QStringLiteral("goHomeScreen"), QStringLiteral("homeScreen")}},
                                 {}});
    myNavigator->registerScreen(QStringLiteral("homeScreen"),
                                {screenView("HomeScreenView.qml"),
                                 {{QStringLiteral("goSettings"), QStringLiteral("settingsScreen")},
                                  {QStringLiteral("goLogin"), QStringLiteral("loginScreen")},
                                  {QStringLiteral("goMap"), QStringLiteral("userMap")},
                                  {QStringLiteral("goLikes"), QStringLiteral("likesScreen")}},
                                 {}});
    myNavigator->registerScreen(QStringLiteral("settingsScreen"),
                                {screenView("SettingsScreenView.qml"),
                                 {{QStringLiteral("goMap"), QStringLiteral("userMap")},
                                  {QStringLiteral("goLikes"), QStringLiteral("likesScreen")}},
                                 QStringLiteral("complete")});
    myNavigator->registerScreen(
        QStringLiteral("likesScreen"),
        {screenView("LikesScreenView.qml"), {}, QStringLiteral("complete")});
    myNavigator->registerScreen(QStringLiteral("userMap"),
                                {screenView("UserMapView.qml"), {}, QStringLiteral("complete")});
}

QString Main::text(const QString& key) const {
    return LANGUAGE ? LANGUAGE->text(key) : QString();
}

QVariantMap Main::texts() const {
    QVariantMap map;
    if (LANGUAGE) {
        for (auto it = LANGUAGE->texts().cbegin(); it != LANGUAGE->texts().cend(); ++it) {
            map.insert(it.key(), it.value());
        }
    }
    return map;
}

bool Main::coverVisible() const {
    return m_state == StartupState::Idle || m_state == StartupState::Attempting ||
           m_state == StartupState::Failed;
}

void Main::setState(StartupState state) {
    if (m_state != state) {
        m_state = state;
        emit startupStateChanged();
        emit viewChanged(
            QString::fromLatin1(QMetaEnum::fromType<StartupState>().valueToKey(int(state))));
    }
}

QUrl Main::hostUrl(const QString& file) const {
    return QUrl(m_settings.configHost).resolved(QUrl(file));
}

void Main::checkInternetConn() {
    const int attempt = ++m_attempt;
    m_errorMessage.clear();
    m_spinner = true;
    setState(StartupState::Attempting);
    if (m_checker) {
        m_checker->deleteLater();
    }
    m_checker = new ConnectionChecker(m_services.network, hostUrl(QStringLiteral("check.txt")),
                                      m_settings.sentinel.toUtf8(), this);
    connect(m_checker, &ConnectionChecker::success, this, [this, attempt] {
        if (!isCurrent(attempt)) {
            return;
        }
        loadConfig();
        loadList(QStringLiteral("badwords.txt"), &Main::badWordsLoaded, &Main::badWordsError);
        loadList(QStringLiteral("isocodes.txt"), &Main::countryCodesLoaded,
                 &Main::countryCodesError);
    });
    connect(m_checker, &ConnectionChecker::error, this, [this, attempt] {
        if (isCurrent(attempt)) {
            qCWarning(lcMain) << "probe of" << m_settings.configHost << "failed";
            m_spinner = false;
            showErrorAlert(QStringLiteral("Please check your internet connection"));
        }
    });
    emit requestStarted(QStringLiteral("check.txt"));
    m_checker->check();
}

void Main::loadConfig() {
    const int attempt = m_attempt;
    emit requestStarted(QStringLiteral("chat02.xml"));
    QNetworkReply* reply = m_services.network->get(
        WebRequest::plain(WebRequest::withRandomQuery(hostUrl(QStringLiteral("chat02.xml")))));
    WebAnswer::limit(reply, maxStartupAnswerBytes);
    connect(reply, &QNetworkReply::finished, this, [this, reply, attempt] {
        reply->deleteLater();
        if (!isCurrent(attempt)) {
            return;
        }
        const WebAnswer answer = WebAnswer::read(reply);
        if (!answer.body) {
            qCWarning(lcMain) << "configuration:" << answer.error;
            configError();
            return;
        }
        configLoaded(*answer.body);
    });
}

void Main::loadList(const QString& file, void (Main::*loaded)(const QByteArray&),
                    void (Main::*failed)()) {
    emit requestStarted(file);
    QNetworkReply* reply =
        m_services.network->get(WebRequest::plain(WebRequest::withRandomQuery(hostUrl(file))));
    WebAnswer::limit(reply, maxStartupAnswerBytes);
    connect(reply, &QNetworkReply::finished, this, [this, reply, file, loaded, failed] {
        reply->deleteLater();
        const WebAnswer answer = WebAnswer::read(reply);
        if (!answer.body) {
            qCInfo(lcMain) << file << "failed, using the built-in list:" << answer.error;
            (this->*failed)();
        } else {
            (this->*loaded)(*answer.body);
        }
    });
}

void Main::configLoaded(const QByteArray& text) {
    QString error;
    std::optional<RemoteConfig> config = RemoteConfig::parse(text, &error);
    if (!config) {
        // Not a document at all: the same way out as a failed download.
        qCWarning(lcMain) << "configuration is not XML:" << error;
        configError();
        return;
    }
    SERVER_CONF = config;
    needsUpdate = config->number(QStringLiteral("needsUpdate"));
    countryPHP = config->text(QStringLiteral("countryPHP"));
    rtmpURL = config->text(QStringLiteral("serverURI"));
    streamURL = config->text(QStringLiteral("streamURL"));
    rtmpURLP2P = config->text(QStringLiteral("P2PURI"));
    roomID = config->text(QStringLiteral("roomID"));
    camQ = config->number(QStringLiteral("cameraQ"));
    camFPS = config->number(QStringLiteral("cameraFPS"));
    maxReports = config->number(QStringLiteral("maxReports"));
    roomChangeN = config->number(QStringLiteral("RoomChangeQ"));
    camViews = config->number(QStringLiteral("CamViews"));
    guestMessages = config->text(QStringLiteral("guestMessages"));
    moderatePHP = config->text(QStringLiteral("moderatePHP"));
    addMapURL = config->text(QStringLiteral("addMapURL"));
    userMapURL = config->text(QStringLiteral("userMapURL"));
    topUsersPHP = config->text(QStringLiteral("topUsersPHP"));
    topUsersMenPHP = config->text(QStringLiteral("topUsersMenPHP"));
    regPHP = config->text(QStringLiteral("regPHP"));
    phpCallNumber = config->number(QStringLiteral("phpCallNumber"));
    lobbyID = roomID;

    m_configured = true;
    setState(StartupState::Configured);
    finishStartupWhenReady();
}

void Main::configError() {
    showErrorAlert(QStringLiteral("XML Error, try again"));
}

void Main::badWordsLoaded(const QByteArray& text) {
    badWords = WordLists::split(text);
}

void Main::badWordsError() {
    badWords = WordLists::builtinBadWords();
}

void Main::countryCodesLoaded(const QByteArray& text) {
    ISOCodes = WordLists::split(text);
}

void Main::countryCodesError() {
    ISOCodes = WordLists::builtinCountryCodes();
}

void Main::loadLanguage() {
    // The file is the app's own, but it arrives like any other answer: on a
    // later turn of the event loop.
    QTimer::singleShot(0, this, [this] {
        languageLoaded(Language::load(myLang, m_settings.website, m_settings.contactEmail));
    });
}

void Main::languageLoaded(std::optional<Language> language) {
    LANGUAGE = std::move(language);
    langLoaded = true;
    emit languageChanged();
    finishStartupWhenReady();
}

// The agreement and every screen need the texts, so start-up goes on only
// once both the configuration and the language are in, in either order.
void Main::finishStartupWhenReady() {
    if (!m_configured || !langLoaded || m_state != StartupState::Configured) {
        return;
    }
    if (!agreement) {
        agreeAlert();
        return;
    }
    setState(StartupState::Started);
    myNavigator->setRootScreen(QStringLiteral("loginScreen"));
}

void Main::showErrorAlert(const QString& errMsg) {
    m_errorMessage = errMsg;
    setState(StartupState::Failed);
}

void Main::agreeAlert() {
    setState(StartupState::Agreement);
}

void Main::tryAgain() {
    if (m_state == StartupState::Failed) {
        checkInternetConn();
    }
}

void Main::agree() {
    if (m_state != StartupState::Agreement) {
        return;
    }
    tempProfile.set(QStringLiteral("agreement"), true);
    m_services.profiles->saveProfile(tempProfile);
    agreement = true;
    myNavigator->setRootScreen(QStringLiteral("loginScreen"));
    setState(StartupState::Started);
}

void Main::decline() {
    if (m_state != StartupState::Agreement) {
        return;
    }
    tempProfile.set(QStringLiteral("agreement"), false);
    m_services.profiles->saveProfile(tempProfile);
    setState(StartupState::Declined);
}
