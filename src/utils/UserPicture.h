#pragma once

#include <QString>
#include <QUrl>

// The picture of another user, from the address in that user's record.
// Records come from other clients, so only a web address is loaded; any
// other address (a local file, a resource, a data URL) and an empty one
// show the guest picture instead.
namespace UserPicture {
inline constexpr auto guestPicture = "assets/images/guest.png";

QUrl source(const QString& picURL);
} // namespace UserPicture
