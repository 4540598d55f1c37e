#pragma once

#include "WebHost.h"

#include <QByteArray>
#include <QString>

// Pictures for the dev stack's bots, which have no uploads of their own:
//
// avatars/KEY.png  GET, image/png: a person's outline on a colour of its
//                  own, the same for the same key (letters, digits, "-")
class AvatarEndpoint {
public:
    static constexpr int side = 480;

    static void install(WebHost& host);
    // Empty for a key that is not one.
    static QByteArray png(const QString& key);
};
