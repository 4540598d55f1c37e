/*
 * Reads the PNG adverts out of the Qt resources once, in the constructor, and keeps them in
 * memory. Each route's handler captures a shared pointer to its own rotation, so the pictures and
 * the turn counter live as long as either the object or a handler holds them, and banners and
 * interstitials advance independently.
 */
#include "AdEndpoint.h"

#include <QDir>
#include <QFile>
#include <QUrlQuery>

namespace {
QList<QByteArray> picturesNamed(const QString& prefix) {
    QList<QByteArray> pictures;
    const QDir folder(QStringLiteral(":/adverts"));
    // Names sort as text, which sets the turn order: "banner-10.png" comes before "banner-2.png".
    for (const QString& name :
         folder.entryList({prefix + QStringLiteral("-*.png")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            pictures.append(file.readAll());
        }
    }
    return pictures;
}
} // namespace

AdEndpoint::AdEndpoint()
    : m_banners(std::make_shared<Rotation>(Rotation{picturesNamed(QStringLiteral("banner"))}))
    , m_interstitials(
          std::make_shared<Rotation>(Rotation{picturesNamed(QStringLiteral("interstitial"))})) {}

void AdEndpoint::install(WebHost& host) const {
    host.addHandler("ads/banner", WebHost::Method::Get, "image/png",
                    [rotation = m_banners](const QHttpServerRequest& request) {
                        return answer(request, *rotation);
                    });
    host.addHandler("ads/interstitial", WebHost::Method::Get, "image/png",
                    [rotation = m_interstitials](const QHttpServerRequest& request) {
                        return answer(request, *rotation);
                    });
}

WebHost::Reply AdEndpoint::answer(const QHttpServerRequest& request, Rotation& rotation) {
    const QString unit = QUrlQuery(request.url()).queryItemValue(QStringLiteral("unit"));
    // The test for an empty list also protects the modulo below from a zero divisor.
    if (unit.isEmpty() || rotation.pictures.isEmpty()) {
        return {WebHost::Status::NotFound, "text/plain", "no advert for this unit"};
    }
    const QByteArray picture = rotation.pictures[rotation.next];
    // With three pictures, next runs 0, 1, 2, 0.
    rotation.next = (rotation.next + 1) % int(rotation.pictures.size());
    return {WebHost::Status::Ok, "image/png", picture};
}
