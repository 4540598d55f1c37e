#pragma once

#include "Alerts.h"
#include "AmfValue.h"
#include "AppSettings.h"
#include "ChatLine.h"
#include "ConnectRecord.h"
#include "Language.h"
#include "Navigator.h"
#include "NavigatorData.h"
#include "RemoteConfig.h"
#include "TextureCache.h"
#include "Toast.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QJSEngine;
class QQmlEngine;
class ConnectionChecker;
class CredentialStore;
class DeviceId;
class KeepAwake;
class ProfileManager;
class SoundOutput;
class SoundPlayer;
class UrlOpener;

// The app-wide state and the start-up sequence. One instance per run (tests
// make their own); QML reaches it as the singleton `Main`.
class Main : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(StartupState startupState READ startupState NOTIFY startupStateChanged)
    Q_PROPERTY(bool coverVisible READ coverVisible NOTIFY startupStateChanged)
    Q_PROPERTY(bool spinnerVisible READ spinnerVisible NOTIFY startupStateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY startupStateChanged)
    Q_PROPERTY(bool langLoaded READ isLangLoaded NOTIFY languageChanged)
    // The user's language for views: texts.agreeTitle and so on.
    Q_PROPERTY(QVariant texts READ texts NOTIFY languageChanged)
    Q_PROPERTY(Navigator* myNavigator READ navigator CONSTANT)
    Q_PROPERTY(Alerts* alerts READ alerts CONSTANT)
    // TEXTURE_CACHE for views (a QML name cannot start with a capital).
    Q_PROPERTY(TextureCache* textureCache MEMBER TEXTURE_CACHE CONSTANT)
    // The desktop notice for its view; null when notices go elsewhere.
    Q_PROPERTY(InAppToast* toast READ inAppToast CONSTANT)

public:
    enum class StartupState {
        Idle,       // created, not on the stage yet
        Attempting, // white cover and spinner
        Failed,     // "Network Error" over the cover
        Configured, // configuration in, waiting for the language
        Agreement,  // privacy agreement over an empty screen
        Declined,   // empty screen until the app is closed
        Started,    // the navigator has its root screen
    };
    Q_ENUM(StartupState)

    struct Services {
        QNetworkAccessManager* network = nullptr;
        ProfileManager* profiles = nullptr;
        CredentialStore* credentials = nullptr;
        DeviceId* deviceId = nullptr;
        KeepAwake* keepAwake = nullptr;
        Toast* toast = nullptr;
        SoundOutput* sounds = nullptr;
        UrlOpener* urlOpener = nullptr;
    };

    Main(const AppSettings& settings, const Services& services, QObject* parent = nullptr);
    ~Main() override;

    // QML's singleton is the instance that C++ made for this run.
    static void setInstance(Main* main);
    static Main* create(QQmlEngine*, QJSEngine*);

    void addedToStageHandler();
    Q_INVOKABLE void tryAgain();
    Q_INVOKABLE void agree();
    Q_INVOKABLE void decline();
    // A brief notice through the toast service; an empty one is not shown.
    void toast(const QString& message, bool longNotice = false) const;
    // A text of the user's language; empty for a key the file lacks.
    Q_INVOKABLE QString text(const QString& key) const;
    QVariantMap texts() const;

    StartupState startupState() const { return m_state; }
    bool coverVisible() const;
    bool spinnerVisible() const { return m_spinner && coverVisible(); }
    QString errorMessage() const { return m_errorMessage; }
    bool isLangLoaded() const { return langLoaded; }
    Navigator* navigator() const { return myNavigator; }
    Alerts* alerts() const { return m_alerts; }
    InAppToast* inAppToast() const;
    const SoundPlayer& soundPlayer() const { return *m_soundPlayer; }
    const AppSettings& settings() const { return m_settings; }
    const Services& services() const { return m_services; }

    // App-wide values, under the names the whole app uses.
    bool changingRoom = false;
    bool activeCall = false;
    bool isFlagged = false;
    QString lastMSG;
    double updateEvery5 = 0;
    double bannerInterval = 0;
    double chatTextSize = 18;
    double phpCallNumber = 6;
    bool APPisIdle = false;
    double latitude = 38;
    double longitude = 21;
    bool authUser = false;
    double needsUpdate = 0;
    QString countryPHP;
    QString rtmpURL;
    QString streamURL;
    QString rtmpURLP2P;
    QString moderatePHP;
    QString topUsersPHP;
    QString topUsersMenPHP;
    QString regPHP;
    bool picUploaded = false;
    std::optional<QString> roomID;
    std::optional<QString> lobbyID;
    QString addMapURL;
    QString userMapURL;
    QString adMobAppID;
    QString adMobBannerID;
    QString adMobID;
    double camQ = 34000;
    double camFPS = 15;
    double maxReports = 8;
    double roomChangeN = 3;
    double camViews = 9;
    QString guestMessages = QStringLiteral("true");
    quint32 myColor = 0x9C9C9C;
    bool incomingCall = false;
    std::optional<Language> LANGUAGE;
    std::optional<RemoteConfig> SERVER_CONF;
    bool agreeCam = false;
    QString myLang;
    bool langLoaded = false;
    QList<ChatLine> MESSAGES_CACHE;
    TextureCache* TEXTURE_CACHE = nullptr;
    ConnectRecord myNCObject;
    QStringList badWords;
    QStringList ISOCodes;
    QStringList ignoredPPL;
    QStringList myLikes;
    Toast* _toast = nullptr;

    NavigatorData NAVIGATOR_DATA;
    Navigator* myNavigator = nullptr;
    rtmp::AmfObject tempProfile;

signals:
    void startupStateChanged();
    void languageChanged();
    // Each start-up request as it is made, for the log and the tests.
    void requestStarted(const QString& what);
    // A screen or pop-up came or went; `what` names the new view.
    void viewChanged(const QString& what);

private:
    void checkInternetConn();
    void loadConfig();
    void loadList(const QString& file, void (Main::*loaded)(const QByteArray&),
                  void (Main::*failed)());
    void configLoaded(const QByteArray& text);
    void configError();
    void badWordsLoaded(const QByteArray& text);
    void badWordsError();
    void countryCodesLoaded(const QByteArray& text);
    void countryCodesError();
    void loadLanguage();
    void languageLoaded(std::optional<Language> language);
    void finishStartupWhenReady();
    void showErrorAlert(const QString& errMsg);
    void agreeAlert();
    void registerScreens();
    void setState(StartupState state);
    QUrl hostUrl(const QString& file) const;
    bool isCurrent(int attempt) const { return attempt == m_attempt; }

    AppSettings m_settings;
    Services m_services;
    StartupState m_state = StartupState::Idle;
    QString m_errorMessage;
    bool agreement = false;
    bool m_configured = false;
    bool m_spinner = false;
    int m_attempt = 0;
    ConnectionChecker* m_checker = nullptr;
    Alerts* m_alerts = nullptr;
    std::unique_ptr<SoundPlayer> m_soundPlayer;
};
