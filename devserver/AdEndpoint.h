#pragma once

#include "WebHost.h"

#include <QByteArray>
#include <QList>

#include <memory>

// The house advert server of the dev stack: GET ads/banner and GET
// ads/interstitial answer one PNG each, taking turns through the drawn
// adverts so that a reload is seen. A request without a "unit" query item
// answers 404, as a network does for an unknown ad unit.
class AdEndpoint {
public:
    AdEndpoint();
    void install(WebHost& host) const;

private:
    struct Rotation {
        QList<QByteArray> pictures;
        int next = 0;
    };
    static WebHost::Reply answer(const QHttpServerRequest& request, Rotation& rotation);

    std::shared_ptr<Rotation> m_banners;
    std::shared_ptr<Rotation> m_interstitials;
};
