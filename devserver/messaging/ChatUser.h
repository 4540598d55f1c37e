#pragma once

#include "AmfValue.h"

#include <QList>
#include <QString>

#include <optional>

// Who a chat connection speaks for, taken once from its connect record. The
// server relays under these values only, never under names a call carries.
struct ChatUser {
    QString name;
    QString deviceId;
    QString picUrl;
    bool registered = false; // account names begin with "@"
    double likes = 0;
    bool streaming = false;
    rtmp::AmfObject connectRecord;

    // The record other clients read from the room's "users_so".
    rtmp::AmfObject userRecord() const;

    // The connect arguments are outside input: a missing or unusable name
    // gives no user, with the reason a rejection shows.
    static std::optional<ChatUser> fromConnectArguments(const QList<rtmp::AmfValue>& arguments,
                                                        QString* error);

    static constexpr int maxNameLength = 40;
};
