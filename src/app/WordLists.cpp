/*
 * Splits comma text and reads the two embedded lists through the same split(), so their pieces
 * follow one rule.
 */
#include "WordLists.h"

#include <QFile>

namespace {
QStringList builtin(const QString& resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("built-in list %s missing from the resources", qPrintable(resource));
    }
    return WordLists::split(file.readAll());
}
} // namespace

namespace WordLists {
QStringList split(const QByteArray& text) {
    // "a,,b" gives three pieces, the middle one empty; empty text gives one empty piece.
    return QString::fromUtf8(text).split(QLatin1Char(','), Qt::KeepEmptyParts);
}

QStringList builtinBadWords() {
    return builtin(QStringLiteral(":/builtin/badwords.txt"));
}

QStringList builtinCountryCodes() {
    return builtin(QStringLiteral(":/builtin/isocodes.txt"));
}
} // namespace WordLists
