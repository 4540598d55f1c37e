#pragma once

#include "AdService.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QNetworkAccessManager;
class QNetworkReply;

// Desktop: the operator's own adverts from an ad server of theirs, drawn by
// the app. The banner is GET <server>banner and the interstitial GET
// <server>interstitial, each with the unit and app ids as query items, each
// answering one picture. The view binds to the properties below; a banner
// shows only once one has loaded, as a network's does. Not supported when
// made without a server.
class HouseAdService : public AdService {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app")
    Q_PROPERTY(bool bannerVisible READ isBannerVisible NOTIFY bannerChanged)
    Q_PROPERTY(QUrl bannerPicture READ bannerPicture NOTIFY bannerChanged)
    Q_PROPERTY(bool interstitialVisible READ isInterstitialShowing NOTIFY interstitialChanged)
    Q_PROPERTY(QUrl interstitialPicture READ interstitialPicture NOTIFY interstitialChanged)

public:
    // The network's large banner, in display units.
    static constexpr int bannerWidth = 320;
    static constexpr int bannerHeight = 100;
    // An answer larger than this is refused, not kept.
    static constexpr qint64 maxPictureBytes = 2 * 1024 * 1024;
    static constexpr int requestTimeoutMs = 15000;

    // An empty server: the service is not supported and does nothing.
    HouseAdService(QNetworkAccessManager* network, const QUrl& server, QObject* parent = nullptr);
    ~HouseAdService() override;

    bool isSupported() const override;
    void initialize(const QString& network, const QString& appId) override;
    void createBanner(const QString& unitId) override;
    void loadBanner() override;
    void showBanner() override;
    void hideBanner() override;
    void createInterstitial(const QString& unitId) override;
    bool isInterstitialLoaded() const override { return !m_interstitialPicture.isEmpty(); }
    bool isInterstitialShowing() const override { return m_interstitialShowing; }
    void loadInterstitial() override;
    void showInterstitial() override;

    // The view's close button.
    Q_INVOKABLE void closeInterstitial();

    bool isBannerVisible() const { return m_bannerShown && !m_bannerPicture.isEmpty(); }
    QUrl bannerPicture() const { return m_bannerPicture; }
    QUrl interstitialPicture() const { return m_shownInterstitial; }

signals:
    void bannerChanged();
    void interstitialChanged();

private:
    struct Slot {
        QString unitId;
        QPointer<QNetworkReply> reply;
    };
    using Done = void (HouseAdService::*)(const QUrl& picture, const QString& error);

    void request(Slot& slot, const QString& kind, Done done);
    void bannerDone(const QUrl& picture, const QString& error);
    void interstitialDone(const QUrl& picture, const QString& error);

    QNetworkAccessManager* m_network;
    QUrl m_server;
    QString m_appId;
    bool m_initialized = false;
    Slot m_banner;
    Slot m_interstitial;
    bool m_bannerShown = false;
    QUrl m_bannerPicture;
    QUrl m_interstitialPicture;
    QUrl m_shownInterstitial;
    bool m_interstitialShowing = false;
};
