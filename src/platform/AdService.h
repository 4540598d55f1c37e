#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The device's advertising service: one banner, the network's large banner
// size centred along the bottom of the screen, and one full-screen
// interstitial. Every load is a new request with no options. What it draws
// and where it fetches adverts from are its own; its events are only
// logged by the app.
class AdService : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isSupported() const = 0;
    virtual void initialize(const QString& network, const QString& appId) = 0;

    virtual void createBanner(const QString& unitId) = 0;
    virtual void loadBanner() = 0;
    virtual void showBanner() = 0;
    virtual void hideBanner() = 0;

    virtual void createInterstitial(const QString& unitId) = 0;
    // A shown interstitial counts as not loaded until it is loaded again.
    virtual bool isInterstitialLoaded() const = 0;
    virtual bool isInterstitialShowing() const = 0;
    virtual void loadInterstitial() = 0;
    virtual void showInterstitial() = 0;

signals:
    void serviceError(const QString& message);
    void bannerLoaded();
    void bannerFailed(const QString& message);
    void bannerOpened();
    void bannerClosed();
    void bannerLeftApplication();
    void interstitialLoaded();
    void interstitialFailed(const QString& message);
    void interstitialOpened();
    void interstitialClosed();
    void interstitialLeftApplication();
};

// Test double: records every call in order ("loadBanner", ...) and finishes
// an interstitial load only when told to.
class RecordingAdService : public AdService {
    Q_OBJECT

public:
    explicit RecordingAdService(bool supported = true, QObject* parent = nullptr)
        : AdService(parent)
        , supported(supported) {}

    bool isSupported() const override { return supported; }
    void initialize(const QString& network, const QString& appId) override {
        calls.append(QStringLiteral("initialize %1 %2").arg(network, appId));
    }
    void createBanner(const QString& unitId) override {
        calls.append(QStringLiteral("createBanner ") + unitId);
    }
    void loadBanner() override { calls.append(QStringLiteral("loadBanner")); }
    void showBanner() override {
        calls.append(QStringLiteral("showBanner"));
        bannerShown = true;
    }
    void hideBanner() override {
        calls.append(QStringLiteral("hideBanner"));
        bannerShown = false;
    }
    void createInterstitial(const QString& unitId) override {
        calls.append(QStringLiteral("createInterstitial ") + unitId);
    }
    bool isInterstitialLoaded() const override { return loaded; }
    bool isInterstitialShowing() const override { return showing; }
    void loadInterstitial() override { calls.append(QStringLiteral("loadInterstitial")); }
    void showInterstitial() override {
        calls.append(QStringLiteral("showInterstitial"));
        loaded = false;
        showing = true;
    }

    // The network answers the last load.
    void finishInterstitialLoad() {
        loaded = true;
        emit interstitialLoaded();
    }
    void closeInterstitial() {
        showing = false;
        emit interstitialClosed();
    }
    // The calls of one kind, e.g. how many loads there were.
    int count(const QString& call) const { return int(calls.count(call)); }

    bool supported;
    bool loaded = false;
    bool showing = false;
    bool bannerShown = false;
    QStringList calls;
};
