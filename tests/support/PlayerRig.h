#pragma once

#include "BroadcastPlayer.h"
#include "Main.h"
#include "Moderation.h"
#include "TestServices.h"

#include <memory>

// The home screen's player and what it needs to exist, for a stream at
// `streamURL`: a viewer in a public room who taps a streaming woman's row.
struct PlayerRig {
    TestServices services{QStringLiteral("dev-player")};
    std::unique_ptr<Main> main;
    std::unique_ptr<Moderation> moderation;
    std::unique_ptr<BroadcastPlayer> player;

    explicit PlayerRig(const QString& streamURL) {
        main = std::make_unique<Main>(services.settings(QUrl()), services.services());
        main->myNCObject.UserName = QStringLiteral("viewer");
        main->streamURL = streamURL;
        moderation = std::make_unique<Moderation>(main.get(), Moderation::RemoteCall{});
        player = std::make_unique<BroadcastPlayer>(main.get(), moderation.get());
    }

    BroadcastPlayer::Tap watch(const QString& name) {
        UserRow user;
        user.label = name;
        user.gender = QStringLiteral("female");
        user.streaming = true;
        return player->onUserClick(user);
    }
};
