/*
 * Pins down the look-alike tables and the bad-word search with table-driven cases. Each function
 * ending in _data fills the rows, and the test of the same name without that ending runs once per
 * row and fetches the columns by name. The login and chat tables are tested apart because they
 * differ, for instance in how they treat digits. The badWords rows go through the login table.
 */
#include "WordFilter.h"

#include <QTest>

using WordFilter::findBadWord;
using WordFilter::loginLookAlikes;

class TestWordFilter : public QObject {
    Q_OBJECT

private slots:
    void lookAlikes_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("mapped");
        QTest::newRow("at sign") << "@dm1n"
                                 << "adm1n";
        QTest::newRow("k and m of several characters") << "|<i|/|"
                                                       << "kim";
        QTest::newRow("accented vowels") << "äãâáàå éèëê üûúù îïíì ÿý öôõóò"
                                         << "aaaaaa eeee uuuu iiii yy ooooo";
        // One character each, in order: § and $ become s, £ becomes l and € becomes e.
        QTest::newRow("currency and section signs") << "§$£€"
                                                    << "ssle";
        QTest::newRow("every bracketed picture") << "(.)(*)(,)"
                                                 << "boobboobboob";
        QTest::newRow("every occurrence, not only the first") << "$$$"
                                                              << "sss";
        // The letters the table leaves alone stay; digits are not mapped here.
        QTest::newRow("plain text unchanged") << "maria 42"
                                              << "maria 42";
    }

    void lookAlikes() {
        QFETCH(QString, input);
        QFETCH(QString, mapped);
        QCOMPARE(WordFilter::applyReplacements(input, loginLookAlikes()), mapped);
    }

    void tableIsTheFullList() {
        // Thirty-six pairs in order; "ä" is listed twice.
        QCOMPARE(loginLookAlikes().size(), 36);
        QCOMPARE(loginLookAlikes().first().find, QString("@"));
        // Indexes 3 and 6 are the two places of the repeated entry, so inserting or moving a pair
        // ahead of them breaks this check.
        QCOMPARE(loginLookAlikes().at(3).find, loginLookAlikes().at(6).find);
    }

    // The pairs are applied in table order, each to the result of those before it. "+@" first
    // becomes "+a" and then "@a"; the opposite order would give "aa".
    void chatLookAlikes_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("mapped");
        QTest::newRow("digits with an entry") << "01235789"
                                              << "oirestbg";
        QTest::newRow("4 and 6 stay") << "46"
                                      << "46";
        // "@" is mapped before "+" becomes "@".
        QTest::newRow("plus ends as at sign") << "+@"
                                              << "@a";
        // The pictures share the bar character and stand without gaps, so a pair that took a bar
        // from its neighbour would leave a stray character in the result.
        QTest::newRow("k, m and n of several characters") << "|<|/|||"
                                                          << "kmn";
        QTest::newRow("accents, currency, section") << "äãâáàå éèëê §$£€ üûúù îïíì ÿý öôõóò"
                                                    << "aaaaaa eeee ssle uuuu iiii yy ooooo";
        QTest::newRow("two bracketed pictures, not the star") << "(.)(,)(*)"
                                                              << "boobboob(*)";
    }

    void chatLookAlikes() {
        QFETCH(QString, input);
        QFETCH(QString, mapped);
        QCOMPARE(WordFilter::applyReplacements(input, WordFilter::chatLookAlikes()), mapped);
        // The count does not depend on the row, so it is simply checked again with each one.
        QCOMPARE(WordFilter::chatLookAlikes().size(), 44);
    }

    void badWords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("badWords");
        QTest::addColumn<QString>("found"); // "<none>" for no hit

        const QStringList list{"foo", "bar", "xyz"};
        QTest::newRow("no hit") << "maria" << list << "<none>";
        QTest::newRow("at the start") << "foomaria" << list << "foo";
        QTest::newRow("in the middle") << "mabarria" << list << "bar";
        QTest::newRow("at the end") << "mariaxyz" << list << "xyz";
        // "xyz" stands earlier in the text, but the search follows the list, where "foo" comes
        // first.
        QTest::newRow("first entry in list order wins") << "xyzfoo" << list << "foo";
        QTest::newRow("the copy is lowered") << "MariaFOO" << list << "foo";
        // The text is mapped before the search: "m@b@r" becomes "mabar", which contains "abar".
        QTest::newRow("through a look-alike") << "m@b@r" << QStringList{"abar"} << "abar";
        QTest::newRow("entries are not lowered") << "foo" << QStringList{"FOO"} << "<none>";
        // "foo" is not in "maria", so the search reaches the empty entry, which is contained in
        // any text.
        QTest::newRow("an empty entry hits everything") << "maria" << QStringList{"foo", ""} << "";
        QTest::newRow("empty list") << "foo" << QStringList{} << "<none>";
    }

    void badWords() {
        QFETCH(QString, text);
        QFETCH(QStringList, badWords);
        QFETCH(QString, found);
        const std::optional<QString> hit = findBadWord(text, badWords, loginLookAlikes());
        // The marker keeps a missing hit apart from a hit on the empty entry, which is a present
        // but empty string.
        QCOMPARE(hit.value_or("<none>"), found);
    }
};

QTEST_APPLESS_MAIN(TestWordFilter)
#include "tst_word_filter.moc"
