/*
 * Holds the app-wide state and wires the given services into the helpers that screens share:
 * adverts, navigator, alerts, textures and sounds. The constructor takes what settings and the
 * stored profile can give at once; the texts arrive later through setLanguage(), and until then
 * text() and texts() come back empty. QML gets the same object through create(), so setInstance()
 * has to run before QML first asks for the singleton.
 */
#include "Main.h"

#include "DeviceId.h"
#include "ProfileManager.h"
#include "SoundPlayer.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcMain, "brizzolan.main")

namespace {
QPointer<Main> s_instance;
} // namespace

void Main::setInstance(Main* main) {
    s_instance = main;
}

Main* Main::create(QQmlEngine*, QJSEngine*) {
    Q_ASSERT(s_instance);
    // Without this the QML engine would count the singleton as its own and delete an object that
    // C++ made.
    QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
    return s_instance;
}

Main::Main(const AppSettings& settings, const Services& services, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_services(services) {
    // The ids are set before Advertising, which receives this half-built object; the navigator,
    // alerts and language are not filled in yet at that point.
    adMobAppID = settings.adAppId;
    adMobBannerID = settings.adBannerId;
    adMobID = settings.adInterstitialId;
    m_advertising = new Advertising(*this, services.ads, this);
    m_advertising->startAdMob();
    myNCObject.myDeviceID = services.deviceId ? services.deviceId->id() : QString();
    _toast = services.toast;
    myNavigator = new Navigator(this);
    m_alerts = new Alerts(this);
    TEXTURE_CACHE = new TextureCache(TextureCache::defaultLimit, this);
    m_soundPlayer = std::make_unique<SoundPlayer>(services.profiles, services.sounds);

    myLang = Language::twoLetters(settings.lang);
    // The profile service is required here, unlike the device id and the toast, which may be null.
    const Profile& profile = services.profiles->profile();
    isFlagged = profile.isFlagged.value_or(false);
    if (!profile.showFlags) {
        services.profiles->update([](Profile& p) { p.showFlags = true; });
    }
}

Main::~Main() = default;

void Main::toast(const QString& message, bool longNotice) const {
    // An empty message, or any message without a toast service, ends up in the log instead.
    if (_toast && !message.isEmpty()) {
        _toast->show(message, longNotice);
    } else {
        qCInfo(lcMain).noquote() << "notice:" << message;
    }
}

InAppToast* Main::inAppToast() const {
    // The cast gives null when another kind of toast is in use, which is how a view learns that it
    // has nothing to show; the casts below work alike.
    return qobject_cast<InAppToast*>(_toast);
}

InAppCameraPermission* Main::inAppCameraPermission() const {
    return qobject_cast<InAppCameraPermission*>(m_services.cameraPermission);
}

InAppLocationPermission* Main::inAppLocationPermission() const {
    return qobject_cast<InAppLocationPermission*>(m_services.locationPermission);
}

DesktopImagePicker* Main::desktopImagePicker() const {
    return qobject_cast<DesktopImagePicker*>(m_services.imagePicker);
}

InAppShareSheet* Main::inAppShareSheet() const {
    return qobject_cast<InAppShareSheet*>(m_services.shareSheet);
}

HouseAdService* Main::houseAdService() const {
    return qobject_cast<HouseAdService*>(m_services.ads);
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

void Main::setLanguage(std::optional<Language> language) {
    LANGUAGE = std::move(language);
    // Set even when the language failed to load: it means that loading is over, not that texts
    // exist.
    langLoaded = true;
    // The views mirror for a right-to-left language, and the application
    // takes its direction, as Qt lays out such a locale.
    const QLocale locale(Language::fileFor(myLang).section(QLatin1Char('.'), 0, 0));
    // The locale comes from the file really used, so an unsupported language is laid out as
    // English: "ar" mirrors, "ja" becomes "en" and does not.
    m_rightToLeft = LANGUAGE && locale.textDirection() == Qt::RightToLeft;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setLayoutDirection(m_rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    }
    // Emitted last, because views read the texts and the direction again on this one signal.
    emit languageChanged();
}
