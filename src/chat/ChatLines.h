#pragma once

#include "ChatLine.h"

#include <QString>

// The kinds of chat line, one maker each, so that every concern that puts a
// line into the list builds the same label form. Labels are Qt's styled
// text (<b>, <i>, <font color>); every piece of text in them is escaped, so
// markup that someone typed is shown as typed.
namespace ChatLines {
// Author of the notices from the app or the server.
inline constexpr auto adminName = "@DMIN";
// Marks the sender's own lines that were held back and never sent.
inline constexpr auto heldBackDeviceID = "fakeMessage83oi434";

ChatLine roomMessage(const QString& message, const QString& name, quint32 color,
                     const QString& deviceID, const QString& picURL);
ChatLine heldBack(const QString& text, const QString& ownName, quint32 myColor,
                  const QString& ownPicURL);
ChatLine serverMessage(const QString& text);
ChatLine ignoreConfirmation(const QString& name);
ChatLine ignoredMe(const QString& name);
ChatLine privateMessage(const QString& message, const QString& name, const QString& deviceID,
                        const QString& picURL);
ChatLine ownPrivateCopy(const QString& message, const QString& recipient, const QString& ownName,
                        const QString& ownPicURL);

// "#RRGGBB" of the low 24 bits.
QString colorName(quint32 rgb);
} // namespace ChatLines
