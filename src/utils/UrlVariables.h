#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// Answers of the web host made of URL-encoded variables: name=value pairs
// joined by "&", "+" standing for a space. Decoding is strict, so that an
// error page or other stray text is told apart from an answer.
namespace UrlVariables {
// Longest answer taken; the ones the app reads are a few hundred bytes.
inline constexpr qsizetype maxBytes = 64 * 1024;

// White space around the whole text is dropped. Nothing when what is left
// is empty, too long, not UTF-8, or holds a pair
// without "=", a name outside [A-Za-z0-9_.-] or a broken "%" escape. A
// name given twice keeps its last value.
std::optional<QHash<QString, QString>> decode(const QByteArray& text);

// A form body for a POST: every byte outside the unreserved set is
// escaped, so "+", "&" and "=" in a password arrive as typed.
QByteArray encode(const QList<std::pair<QString, QString>>& fields);
} // namespace UrlVariables
