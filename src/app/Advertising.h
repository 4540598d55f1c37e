#pragma once

#include <QObject>

class AdService;
class Main;

// When adverts show: the set-up at start and every screen's banner and
// interstitial rules, over the device's advertising service. Counters that
// belong to one screen stay with that screen; the rules read them and say
// when the screen must set them back to 0. Without a service, or on a
// device that does not support one, no step runs.
class Advertising : public QObject {
    Q_OBJECT

public:
    static constexpr const char* network = "admob";
    // Opportunities in the home screen between two banner reloads.
    static constexpr int bannerReloadEvery = 2;
    // Camera views from which the interstitial is preloaded: when a watched
    // broadcast closes, and when the user pop-up closes.
    static constexpr int preloadAfterBroadcast = 2;
    static constexpr int preloadAfterUserPopup = 3;
    // Room changes from which it is preloaded.
    static constexpr int preloadAfterRoomChanges = 2;
    // Large pictures opened before one shows in their place.
    static constexpr int pictureViews = 4;

    Advertising(Main& main, AdService* service, QObject* parent = nullptr);

    bool isSupported() const;
    // The first step of a run.
    void startAdMob();

    void showBanner();
    void hideBanner();
    // A new banner, shown: the settings, top users and map screens.
    void reloadBanner();
    // The user pop-up for another user opened: show, and every second time
    // a new banner.
    void userPopupOpened();

    // The home screen's interstitial rule, at a closed broadcast, a closed
    // user pop-up or a room change: preload from preloadFrom, show from
    // showFrom. True when one was shown: the screen's camera views and room
    // changes go back to 0.
    bool homeInterstitial(int count, int preloadFrom, double showFrom);
    // The picture pop-ups' rule, once a large picture has loaded. True when
    // one was shown: picViews goes back to 0 and the pop-up closes.
    bool pictureInterstitial(int picViews);

private:
    void preloadInterstitial();
    bool showInterstitial();

    Main& m_main;
    AdService* m_service;
};
