#pragma once

#include "MapPinModel.h"

#include <QByteArray>
#include <QList>

#include <optional>

// The web host's answer to the markers request: a JSON object whose `FL`
// lists the map entries. Entries without a place on the map (a latitude
// or longitude missing, not a number, or out of range) are left out, and
// a missing, null or non-list `FL` lists nothing. nullopt for an answer
// that is not JSON.
namespace MapEntriesAnswer {
std::optional<QList<MapEntry>> parse(const QByteArray& body);
// The order the pins are laid in: by gender, then by picture address,
// both descending and compared as text, so female pins lie above male.
QList<MapEntry> pinOrder(QList<MapEntry> entries);
} // namespace MapEntriesAnswer
