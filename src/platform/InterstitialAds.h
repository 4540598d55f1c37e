#pragma once

#include <QObject>

// The full-screen advert that may stand in for a picture. The advertising
// service implements it; where there is none, screens are given no
// interstitial and show every picture.
class InterstitialAds : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // An advert has loaded and can be shown now.
    virtual bool isReady() const = 0;
    virtual void show() = 0;
    // Starts loading the next advert.
    virtual void load() = 0;
};

// Test double: readiness set by the test, shows and loads counted. A shown
// advert is used up, as a real one is.
class ScriptedInterstitialAds : public InterstitialAds {
    Q_OBJECT

public:
    using InterstitialAds::InterstitialAds;
    bool isReady() const override { return ready; }
    void show() override {
        ++shows;
        ready = false;
    }
    void load() override { ++loads; }

    bool ready = false;
    int shows = 0;
    int loads = 0;
};
