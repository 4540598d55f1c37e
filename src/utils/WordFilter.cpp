/*
 * Looks for listed words in a text after undoing common disguises. findBadWord() lowers the text,
 * runs it through one of the two tables pair by pair, and searches the result. The tables hold
 * only lower-case letters, so the lowering has to come first: "É" becomes "é" and only then "e".
 */
#include "WordFilter.h"

namespace WordFilter {
namespace {
// The accented letters (and money signs) both tables map, in the same order
// and between the same neighbours.
ReplacementTable accentsAndSigns() {
    // Each pair yields a plain letter, and no pair of either table searches for a letter, so
    // nothing mapped here is changed again by a later pair.
    return {
        {QStringLiteral("é"), QStringLiteral("e")}, {QStringLiteral("è"), QStringLiteral("e")},
        {QStringLiteral("ë"), QStringLiteral("e")}, {QStringLiteral("ê"), QStringLiteral("e")},
        {QStringLiteral("§"), QStringLiteral("s")}, {QStringLiteral("$"), QStringLiteral("s")},
        {QStringLiteral("£"), QStringLiteral("l")}, {QStringLiteral("€"), QStringLiteral("e")},
        {QStringLiteral("ü"), QStringLiteral("u")}, {QStringLiteral("û"), QStringLiteral("u")},
        {QStringLiteral("ú"), QStringLiteral("u")}, {QStringLiteral("ù"), QStringLiteral("u")},
        {QStringLiteral("î"), QStringLiteral("i")}, {QStringLiteral("ï"), QStringLiteral("i")},
        {QStringLiteral("í"), QStringLiteral("i")}, {QStringLiteral("ì"), QStringLiteral("i")},
        {QStringLiteral("ÿ"), QStringLiteral("y")}, {QStringLiteral("ý"), QStringLiteral("y")},
        {QStringLiteral("ö"), QStringLiteral("o")}, {QStringLiteral("ô"), QStringLiteral("o")},
        {QStringLiteral("õ"), QStringLiteral("o")}, {QStringLiteral("ó"), QStringLiteral("o")},
        {QStringLiteral("ò"), QStringLiteral("o")},
    };
}

// Parts are appended in the order given, and that order is the order in which the pairs are
// applied.
ReplacementTable joined(std::initializer_list<ReplacementTable> parts) {
    ReplacementTable table;
    for (const ReplacementTable& part : parts) {
        table += part;
    }
    return table;
}
} // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. The second "ä" pair finds nothing, because the first has already replaced them all.
const ReplacementTable& loginLookAlikes() {
    // "ä" appears twice on purpose: the table is kept as it is published.
    static const ReplacementTable table =
        joined({{
                    {QStringLiteral("@"), QStringLiteral("a")},
                    {QStringLiteral("|<"), QStringLiteral("k")},
                    {QStringLiteral("|/|"), QStringLiteral("m")},
                    {QStringLiteral("ä"), QStringLiteral("a")},
                    {QStringLiteral("ã"), QStringLiteral("a")},
                    {QStringLiteral("â"), QStringLiteral("a")},
                    {QStringLiteral("ä"), QStringLiteral("a")},
                    {QStringLiteral("á"), QStringLiteral("a")},
                    {QStringLiteral("à"), QStringLiteral("a")},
                    {QStringLiteral("å"), QStringLiteral("a")},
                },
                accentsAndSigns(),
                {
                    {QStringLiteral("(.)"), QStringLiteral("boob")},
                    {QStringLiteral("(*)"), QStringLiteral("boob")},
                    {QStringLiteral("(,)"), QStringLiteral("boob")},
                }});
    return table;
}

// Longer look-alikes that share a "|" stand before "||": "|/||" becomes "m|", while "||" first
// would give "|/n". Digits are mapped inside real numbers too, so "18" turns into "ib", and a list
// entry containing a mapped digit can never match through this table.
const ReplacementTable& chatLookAlikes() {
    static const ReplacementTable table =
        joined({{
                    {QStringLiteral("@"), QStringLiteral("a")},
                    {QStringLiteral("0"), QStringLiteral("o")},
                    {QStringLiteral("1"), QStringLiteral("i")},
                    {QStringLiteral("2"), QStringLiteral("r")},
                    {QStringLiteral("3"), QStringLiteral("e")},
                    {QStringLiteral("+"), QStringLiteral("@")},
                    {QStringLiteral("5"), QStringLiteral("s")},
                    {QStringLiteral("7"), QStringLiteral("t")},
                    {QStringLiteral("8"), QStringLiteral("b")},
                    {QStringLiteral("9"), QStringLiteral("g")},
                    {QStringLiteral("|<"), QStringLiteral("k")},
                    {QStringLiteral("|/|"), QStringLiteral("m")},
                    {QStringLiteral("||"), QStringLiteral("n")},
                    {QStringLiteral("ä"), QStringLiteral("a")},
                    {QStringLiteral("ã"), QStringLiteral("a")},
                    {QStringLiteral("â"), QStringLiteral("a")},
                    {QStringLiteral("á"), QStringLiteral("a")},
                    {QStringLiteral("à"), QStringLiteral("a")},
                    {QStringLiteral("å"), QStringLiteral("a")},
                },
                accentsAndSigns(),
                {
                    {QStringLiteral("(.)"), QStringLiteral("boob")},
                    {QStringLiteral("(,)"), QStringLiteral("boob")},
                }});
    return table;
}

QString strReplace(const QString& input, const QString& find, const QString& replace) {
    // QString::replace() with an empty search text would insert the replacement around every
    // character.
    if (find.isEmpty()) {
        return input;
    }
    QString result(input);
    return result.replace(find, replace);
}

QString applyReplacements(QString text, const ReplacementTable& table) {
    // With the login table "|/|@$$" goes through "|/|a$$" and "ma$$" to "mass". Each pair scans
    // the whole text once.
    for (const Replacement& pair : table) {
        text = strReplace(text, pair.find, pair.replace);
    }
    return text;
}

std::optional<QString> findBadWord(const QString& text, const QStringList& badWords,
                                   const ReplacementTable& table) {
    const QString copy = applyReplacements(text.toLower(), table);
    // The entries are compared as given, so they have to be in lower case to be found. An empty
    // entry comes back as an empty string, which is still a hit: callers must test the optional
    // and not the text.
    for (const QString& word : badWords) {
        if (copy.contains(word)) {
            return word;
        }
    }
    return std::nullopt;
}
} // namespace WordFilter
