#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The bad-word check shared by the login screen and the room chat. A text is
// lowered, its look-alike characters are mapped back to letters, and the
// word list is searched in it as plain substrings. The tables are data: each
// caller passes the one it uses.
namespace WordFilter {
struct Replacement {
    QString find;
    QString replace;
};
using ReplacementTable = QList<Replacement>;

// The login screen's table of look-alikes ("@" for "a", "$" for "s", ...),
// applied in order.
const ReplacementTable& loginLookAlikes();
// The room chat's table, applied in order. Unlike the login one it maps
// digits and "+" (but not 4, 6 or "(*)"); "@" becomes "a" before "+" becomes
// "@", so a "+" ends as "@".
const ReplacementTable& chatLookAlikes();

// Every occurrence of `find`, left to right without overlaps.
QString strReplace(const QString& input, const QString& find, const QString& replace);
// The pairs of `table` in order, each working on the result of those before.
QString applyReplacements(QString text, const ReplacementTable& table);

// The first entry of `badWords` (in list order) that the lowered, mapped
// copy of `text` contains; nothing when none does. An empty entry is
// contained in every text, so a list ending with a comma refuses everything.
std::optional<QString> findBadWord(const QString& text, const QStringList& badWords,
                                   const ReplacementTable& table);
} // namespace WordFilter
