/*
 * Fetches advert pictures from the server and holds the state the view draws from. Banner and
 * interstitial each have a Slot and share request(), which ends in bannerDone() or
 * interstitialDone() with either a picture URL or an error. initialize() and the create call for a
 * slot have to come before its load, or the load does nothing. Pictures are kept as data URLs, and
 * an empty URL stands for no picture.
 */
#include "HouseAdService.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

namespace {
// A picture in memory, for an Image to show without another fetch.
QUrl pictureUrl(const QByteArray& png) {
    return QUrl(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
}
} // namespace

HouseAdService::HouseAdService(QNetworkAccessManager* network, const QUrl& server, QObject* parent)
    : AdService(parent)
    , m_network(network)
    , m_server(server) {}

HouseAdService::~HouseAdService() {
    for (Slot* slot : {&m_banner, &m_interstitial}) {
        if (slot->reply) {
            // abort() emits finished(), so the handler set in request() runs here, while the
            // members it uses still exist.
            slot->reply->abort();
        }
    }
}

bool HouseAdService::isSupported() const {
    return m_network && m_server.isValid() && !m_server.isEmpty();
}

void HouseAdService::initialize(const QString& network, const QString& appId) {
    if (!isSupported()) {
        emit serviceError(QStringLiteral("no ad server"));
        return;
    }
    // The house server is the only network it knows.
    if (network != QLatin1String("admob")) {
        emit serviceError(QStringLiteral("unknown network ") + network);
        return;
    }
    m_appId = appId;
    m_initialized = true;
}

void HouseAdService::createBanner(const QString& unitId) {
    m_banner.unitId = unitId;
}

void HouseAdService::loadBanner() {
    request(m_banner, QStringLiteral("banner"), &HouseAdService::bannerDone);
}

void HouseAdService::showBanner() {
    // Only the wish is recorded: isBannerVisible() also needs a picture, so show and load may come
    // in either order.
    if (!m_bannerShown) {
        m_bannerShown = true;
        emit bannerChanged();
    }
}

void HouseAdService::hideBanner() {
    if (m_bannerShown) {
        m_bannerShown = false;
        emit bannerChanged();
    }
}

void HouseAdService::createInterstitial(const QString& unitId) {
    m_interstitial.unitId = unitId;
}

void HouseAdService::loadInterstitial() {
    request(m_interstitial, QStringLiteral("interstitial"), &HouseAdService::interstitialDone);
}

void HouseAdService::showInterstitial() {
    if (m_interstitialPicture.isEmpty() || m_interstitialShowing) {
        return;
    }
    // The picture moves from loaded to shown, so one load is shown at most once and the next can
    // be loaded while this one is on view.
    m_shownInterstitial = m_interstitialPicture;
    m_interstitialPicture.clear();
    m_interstitialShowing = true;
    emit interstitialChanged();
    emit interstitialOpened();
}

void HouseAdService::closeInterstitial() {
    if (!m_interstitialShowing) {
        return;
    }
    m_interstitialShowing = false;
    m_shownInterstitial.clear();
    emit interstitialChanged();
    emit interstitialClosed();
}

// One request per slot at a time: a load while one is under way joins it.
void HouseAdService::request(Slot& slot, const QString& kind, Done done) {
    if (!m_initialized || slot.unitId.isEmpty() || slot.reply) {
        return;
    }
    // Resolved as a relative reference: a server path of /ads/ gives /ads/banner, but /ads without
    // the last slash gives /banner.
    QUrl url = m_server.resolved(QUrl(kind));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("unit"), slot.unitId);
    query.addQueryItem(QStringLiteral("app"), m_appId);
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setTransferTimeout(requestTimeoutMs);
    QNetworkReply* reply = m_network->get(request);
    slot.reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // Ends an oversized download early: 2097152 bytes still pass, one more aborts, and the
        // finished handler then reports the error.
        if (received > maxPictureBytes) {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, done] {
        // Deleting the reply empties the QPointer in its slot, which lets the next load through.
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            (this->*done)({}, reply->errorString());
            return;
        }
        const QByteArray body = reply->readAll();
        QImage picture;
        if (body.size() > maxPictureBytes || !picture.loadFromData(body) || picture.isNull()) {
            (this->*done)({}, QStringLiteral("the answer is not a picture"));
            return;
        }
        // Re-encoded, so that what reaches the view is a picture we made.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        (this->*done)(pictureUrl(png), {});
    });
}

void HouseAdService::bannerDone(const QUrl& picture, const QString& error) {
    if (picture.isEmpty()) {
        emit bannerFailed(error);
        return;
    }
    // A failed load has returned above, so it leaves the earlier banner in place.
    m_bannerPicture = picture;
    emit bannerChanged();
    emit bannerLoaded();
}

void HouseAdService::interstitialDone(const QUrl& picture, const QString& error) {
    if (picture.isEmpty()) {
        emit interstitialFailed(error);
        return;
    }
    // Replaces a loaded picture not yet shown; the one on view is in m_shownInterstitial and
    // stays.
    m_interstitialPicture = picture;
    emit interstitialLoaded();
}
