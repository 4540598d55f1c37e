#pragma once

#include <QByteArray>

// The two comma lists the web host serves. The client splits them at every
// comma and keeps every piece as it is, so the texts carry no spaces and no
// trailing newline.
namespace WordLists {
QByteArray badWords();
QByteArray isoCodes();
} // namespace WordLists
