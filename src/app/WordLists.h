#pragma once

#include <QStringList>

// The two comma lists of the configuration host, and the lists built into
// the app that stand in when a request fails.
namespace WordLists {
// Split at every comma; pieces are kept exactly, empty ones included.
QStringList split(const QByteArray& text);
QStringList builtinBadWords();
QStringList builtinCountryCodes();
} // namespace WordLists
