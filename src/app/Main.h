#pragma once

#include "Advertising.h"
#include "Alerts.h"
#include "AppSettings.h"
#include "ChatLine.h"
#include "ConnectRecord.h"
#include "DesktopImagePicker.h"
#include "HouseAdService.h"
#include "InAppCameraPermission.h"
#include "InAppLocationPermission.h"
#include "Language.h"
#include "Navigator.h"
#include "NavigatorData.h"
#include "RemoteConfig.h"
#include "ShareSheet.h"
#include "TextureCache.h"
#include "Toast.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QJSEngine;
class QQmlEngine;
class CameraPublisher;
class DeviceId;
class FaceDetector;
class GpsService;
class KeepAwake;
class ProfileManager;
class SoundOutput;
class SoundPlayer;
class UrlOpener;

// The app-wide values, under the names the whole app uses, and the few
// acts every screen repeats. One instance per run (tests make their own);
// QML reaches it as the singleton `Main`.
class Main : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool langLoaded READ isLangLoaded NOTIFY languageChanged)
    // The user's language for views: texts.agreeTitle and so on.
    Q_PROPERTY(QVariant texts READ texts NOTIFY languageChanged)
    // The user's language reads from right to left: the views mirror.
    Q_PROPERTY(bool rightToLeft READ isRightToLeft NOTIFY languageChanged)
    Q_PROPERTY(Navigator* myNavigator READ navigator CONSTANT)
    Q_PROPERTY(Alerts* alerts READ alerts CONSTANT)
    // TEXTURE_CACHE for views (a QML name cannot start with a capital).
    Q_PROPERTY(TextureCache* textureCache MEMBER TEXTURE_CACHE CONSTANT)
    // The desktop notice for its view; null when notices go elsewhere.
    Q_PROPERTY(InAppToast* toast READ inAppToast CONSTANT)
    // The desktop camera permission prompt for its view; null elsewhere.
    Q_PROPERTY(InAppCameraPermission* cameraPrompt READ inAppCameraPermission CONSTANT)
    // The desktop location permission prompt for its view; null elsewhere.
    Q_PROPERTY(InAppLocationPermission* locationPrompt READ inAppLocationPermission CONSTANT)
    // The desktop picker's file dialog for its view; null elsewhere.
    Q_PROPERTY(DesktopImagePicker* imagePicker READ desktopImagePicker CONSTANT)
    // The desktop share sheet for its view; null where sharing goes elsewhere.
    Q_PROPERTY(InAppShareSheet* shareSheet READ inAppShareSheet CONSTANT)
    // The desktop's house adverts for their view; null elsewhere.
    Q_PROPERTY(HouseAdService* houseAds READ houseAdService CONSTANT)

public:
    struct Services {
        QNetworkAccessManager* network = nullptr;
        ProfileManager* profiles = nullptr;
        DeviceId* deviceId = nullptr;
        KeepAwake* keepAwake = nullptr;
        Toast* toast = nullptr;
        SoundOutput* sounds = nullptr;
        UrlOpener* urlOpener = nullptr;
        CameraPermission* cameraPermission = nullptr;
        ImagePicker* imagePicker = nullptr;
        FaceDetector* faceDetector = nullptr;
        ShareSheet* shareSheet = nullptr;
        AdService* ads = nullptr; // none: a device without advertising
        LocationPermission* locationPermission = nullptr;
        GpsService* gps = nullptr;
        // One publisher for every home screen; none on a device without one.
        std::function<std::unique_ptr<CameraPublisher>()> makeCameraPublisher = {};
    };

    Main(const AppSettings& settings, const Services& services, QObject* parent = nullptr);
    ~Main() override;

    // QML's singleton is the instance that C++ made for this run.
    static void setInstance(Main* main);
    static Main* create(QQmlEngine*, QJSEngine*);

    // A brief notice through the toast service; an empty one is not shown.
    void toast(const QString& message, bool longNotice = false) const;
    // The next connection goes to the lobby.
    void backToLobby() { roomID = lobbyID; }
    // The cached room lines are gone; the next chat starts empty.
    void emptyMessagesCache() { MESSAGES_CACHE.clear(); }

    // A text of the user's language; empty for a key the file lacks.
    Q_INVOKABLE QString text(const QString& key) const;
    QVariantMap texts() const;
    bool isRightToLeft() const { return m_rightToLeft; }
    void setLanguage(std::optional<Language> language);

    bool isLangLoaded() const { return langLoaded; }
    Navigator* navigator() const { return myNavigator; }
    Alerts* alerts() const { return m_alerts; }
    InAppToast* inAppToast() const;
    InAppCameraPermission* inAppCameraPermission() const;
    InAppLocationPermission* inAppLocationPermission() const;
    DesktopImagePicker* desktopImagePicker() const;
    InAppShareSheet* inAppShareSheet() const;
    HouseAdService* houseAdService() const;
    Advertising& advertising() const { return *m_advertising; }
    const SoundPlayer& soundPlayer() const { return *m_soundPlayer; }
    const AppSettings& settings() const { return m_settings; }
    const Services& services() const { return m_services; }

    // The user.
    ConnectRecord myNCObject;
    bool authUser = false;
    bool isFlagged = false;
    quint32 myColor = 0x9C9C9C;
    bool picUploaded = false;
    double latitude = 38;
    double longitude = 21;

    // Rooms, calls and the app's life.
    std::optional<QString> roomID;
    std::optional<QString> lobbyID;
    bool changingRoom = false;
    bool activeCall = false;
    bool incomingCall = false;
    bool APPisIdle = false;
    bool agreeCam = false;

    // Chat, reports and likes.
    QString lastMSG;
    double chatTextSize = 18;
    QList<ChatLine> MESSAGES_CACHE;
    TextureCache* TEXTURE_CACHE = nullptr;
    QStringList badWords;
    QStringList ISOCodes;
    QStringList ignoredPPL;
    QStringList myLikes;
    double updateEvery5 = 0;

    // From the configuration document.
    std::optional<RemoteConfig> SERVER_CONF;
    double needsUpdate = 0;
    QString countryPHP;
    QString rtmpURL;
    QString streamURL;
    QString rtmpURLP2P;
    QString moderatePHP;
    QString topUsersPHP;
    QString topUsersMenPHP;
    QString regPHP;
    QString addMapURL;
    QString userMapURL;
    // A configuration whose rate is no number or zero leaves these as they start.
    static constexpr double startCamQ = 34000;
    static constexpr double startCamFPS = 15;
    double camQ = startCamQ;
    double camFPS = startCamFPS;
    double maxReports = 8;
    double roomChangeN = 3;
    double camViews = 9;
    double phpCallNumber = 6;
    QString guestMessages = QStringLiteral("true");

    // Advertising.
    QString adMobAppID;
    QString adMobBannerID;
    QString adMobID;
    double bannerInterval = 0;

    // Language, navigation and services.
    std::optional<Language> LANGUAGE;
    QString myLang;
    bool langLoaded = false;
    NavigatorData NAVIGATOR_DATA;
    Navigator* myNavigator = nullptr;
    Toast* _toast = nullptr;

signals:
    void languageChanged();

private:
    AppSettings m_settings;
    Services m_services;
    Alerts* m_alerts = nullptr;
    Advertising* m_advertising = nullptr;
    bool m_rightToLeft = false;
    std::unique_ptr<SoundPlayer> m_soundPlayer;
};
