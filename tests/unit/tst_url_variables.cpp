/*
 * Pins how form text is decoded and encoded. The decode rows pair raw bytes with the expected map,
 * or mark them invalid, in which case no value may come back. The last test encodes two fields,
 * compares the exact bytes and decodes them again.
 */
#include "UrlVariables.h"

#include <QTest>

using Variables = QHash<QString, QString>;
// Lets the hash travel through the data table, whose cells go by meta type. The alias is needed
// because the comma in QHash<QString, QString> would split the macro's argument.
Q_DECLARE_METATYPE(Variables)

class TestUrlVariables : public QObject {
    Q_OBJECT

private slots:
    void decode_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<Variables>("variables");

        QTest::newRow("pairs") << QByteArray("login=1&UserName=%40bob") << true
                               << Variables{{"login", "1"}, {"UserName", "@bob"}};
        // %C3%B4 are the two UTF-8 bytes of one letter, so escapes have to be joined as bytes
        // before the text is read as UTF-8.
        QTest::newRow("plus is a space, escapes are UTF-8")
            << QByteArray("country=C%C3%B4te+d%27Ivoire") << true
            << Variables{{"country", "Côte d'Ivoire"}};
        // The line break comes after the last &, so untrimmed it would be a piece of its own
        // without a name.
        QTest::newRow("empty value, trailing ampersand, line break at the end")
            << QByteArray("error=&login=0&\n") << true << Variables{{"error", ""}, {"login", "0"}};
        QTest::newRow("last of a repeated name")
            << QByteArray("a=1&a=2") << true << Variables{{"a", "2"}};
        QTest::newRow("empty") << QByteArray() << false << Variables{};
        QTest::newRow("only white space") << QByteArray(" \r\n") << false << Variables{};
        QTest::newRow("plain text") << QByteArray("SUCCESS") << false << Variables{};
        // The page contains an = sign, so finding one is not enough to accept a text.
        QTest::newRow("an error page")
            << QByteArray("<html lang=en><body>500</body></html>") << false << Variables{};
        QTest::newRow("pair without a name") << QByteArray("=1") << false << Variables{};
        QTest::newRow("broken escape") << QByteArray("a=%G1") << false << Variables{};
        QTest::newRow("escape cut short") << QByteArray("a=%4") << false << Variables{};
        QTest::newRow("not UTF-8") << QByteArray("a=%FF%FE") << false << Variables{};
        // Two bytes over the limit: "a=" plus maxBytes letters.
        QTest::newRow("too long") << QByteArray("a=") + QByteArray(UrlVariables::maxBytes, 'x')
                                  << false << Variables{};
    }

    void decode() {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QFETCH(Variables, variables);
        const auto decoded = UrlVariables::decode(text);
        QCOMPARE(decoded.has_value(), valid);
        // An invalid row has no decoded value to dereference, and its empty map is not looked at.
        if (valid) {
            QCOMPARE(*decoded, variables);
        }
    }

    // The password holds the characters that have a meaning in form text. A plus must go out as
    // %2B, since decode reads a bare + as a space.
    void encodeKeepsEveryCharacter() {
        const QString password = "a+b&c=d %e/é";
        const QByteArray form = UrlVariables::encode({{"user_password", password}, {"x", "1"}});
        QCOMPARE(form, QByteArray("user_password=a%2Bb%26c%3Dd%20%25e%2F%C3%A9&x=1"));
        QCOMPARE(UrlVariables::decode(form)->value("user_password"), password);
    }
};

QTEST_APPLESS_MAIN(TestUrlVariables)
#include "tst_url_variables.moc"
