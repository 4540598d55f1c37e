#pragma once

#include "TopUserRow.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The web host's answer to a top users request: a JSON array of records
// in the order they are to be listed. Banned users (user_banned other than
// "no") and users still on the guest picture are left out; nothing is
// sorted or cut. nullopt for an answer that is not JSON.
namespace TopUsersAnswer {
std::optional<QList<TopUserRow>> parse(const QByteArray& body, const QString& guestPicUrl);
} // namespace TopUsersAnswer
