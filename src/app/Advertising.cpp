/*
 * Turns calls from the screens into orders to the device's AdService and logs what that service
 * reports back. Each public rule first asks isSupported(), so the two private interstitial helpers
 * can use m_service without a null check. startAdMob() creates the banner and the interstitial
 * that the later rules load and show. An interstitial is loaded at one opportunity and shown at
 * that one or a later one, once the service says it is loaded.
 */
#include "Advertising.h"

#include "AdService.h"
#include "Main.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAdvertising, "brizzolan.ads")

Advertising::Advertising(Main& main, AdService* service, QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_service(service) {}

bool Advertising::isSupported() const {
    return m_service && m_service->isSupported();
}

void Advertising::startAdMob() {
    if (!isSupported()) {
        qCInfo(lcAdvertising) << "no advertising service on this device";
        return;
    }
    AdService* s = m_service;
    connect(s, &AdService::serviceError, this,
            [](const QString& m) { qCWarning(lcAdvertising).noquote() << "service error:" << m; });
    // The error handler is connected before this call, so an error raised during initialisation is
    // logged too.
    s->initialize(QString::fromLatin1(network), m_main.adMobAppID);
    s->createBanner(m_main.adMobBannerID);
    s->loadBanner();
    s->showBanner();
    connect(s, &AdService::bannerLoaded, this, [] { qCInfo(lcAdvertising) << "banner loaded"; });
    connect(s, &AdService::bannerFailed, this,
            [](const QString& m) { qCInfo(lcAdvertising).noquote() << "banner failed:" << m; });
    connect(s, &AdService::bannerOpened, this, [] { qCInfo(lcAdvertising) << "banner opened"; });
    connect(s, &AdService::bannerClosed, this, [] { qCInfo(lcAdvertising) << "banner closed"; });
    connect(s, &AdService::bannerLeftApplication, this,
            [] { qCInfo(lcAdvertising) << "banner left the app"; });
    // The interstitial is only created here; preloadInterstitial() loads it once a screen's
    // counter is high enough.
    s->createInterstitial(m_main.adMobID);
    connect(s, &AdService::interstitialLoaded, this,
            [] { qCInfo(lcAdvertising) << "interstitial loaded"; });
    connect(s, &AdService::interstitialFailed, this, [](const QString& m) {
        qCInfo(lcAdvertising).noquote() << "interstitial failed:" << m;
    });
    connect(s, &AdService::interstitialOpened, this,
            [] { qCInfo(lcAdvertising) << "interstitial opened"; });
    connect(s, &AdService::interstitialClosed, this,
            [] { qCInfo(lcAdvertising) << "interstitial closed"; });
    connect(s, &AdService::interstitialLeftApplication, this,
            [] { qCInfo(lcAdvertising) << "interstitial left the app"; });
}

void Advertising::showBanner() {
    if (isSupported()) {
        m_service->showBanner();
    }
}

void Advertising::hideBanner() {
    if (isSupported()) {
        m_service->hideBanner();
    }
}

void Advertising::reloadBanner() {
    if (isSupported()) {
        m_service->loadBanner();
        m_service->showBanner();
    }
}

void Advertising::userPopupOpened() {
    if (!isSupported()) {
        return;
    }
    m_service->showBanner();
    // The count lives in Main and wraps here: from 0, the first pop-up makes it 1 and keeps the
    // banner, the second makes it 2, loads a new one and returns it to 0.
    m_main.bannerInterval += 1;
    if (m_main.bannerInterval >= bannerReloadEvery) {
        m_service->loadBanner();
        m_main.bannerInterval = 0;
    }
}

bool Advertising::homeInterstitial(int count, int preloadFrom, double showFrom) {
    if (!isSupported()) {
        return false;
    }
    if (count >= preloadFrom) {
        preloadInterstitial();
    }
    // False also when the count is reached but nothing is loaded yet; the caller's counter then
    // stands, and the next opportunity tries again. A NaN showFrom compares false, so nothing
    // shows.
    return count >= showFrom && showInterstitial();
}

bool Advertising::pictureInterstitial(int picViews) {
    if (!isSupported()) {
        return false;
    }
    // With pictureViews at 4, a third picture can only preload; the fourth shows the interstitial
    // if it is loaded, and otherwise falls through to ask for a load.
    if (picViews >= pictureViews && showInterstitial()) {
        return true;
    }
    if (!m_service->isInterstitialShowing()) {
        preloadInterstitial();
    }
    return false;
}

void Advertising::preloadInterstitial() {
    if (!m_service->isInterstitialLoaded()) {
        m_service->loadInterstitial();
    }
}

bool Advertising::showInterstitial() {
    if (!m_service->isInterstitialLoaded()) {
        return false;
    }
    m_service->showInterstitial();
    return true;
}
