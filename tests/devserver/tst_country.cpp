/*
 * Checks how the stack's country.php turns the Accept-Language header into a country name and
 * code, and how start options override that. One shared stack serves the header and failure tests
 * and is reset before each of them, so request counts and forced failures do not carry over.
 * Options are read at start, so tests of those run a separate stack or a single run of the
 * program.
 */
#include "support/DevStack.h"
#include "support/FormAnswer.h"

#include <QProcess>
#include <QTest>

#include <memory>

namespace {
FormVariables country(const QString& name, const QString& code) {
    return {{"country", name}, {"code", code}};
}

// Sends the header and decodes the answer. A status other than 200 comes back as a lone "status"
// variable, which equals no country and shows the reason in a failed comparison.
FormVariables lookUp(const DevStack& stack, const QByteArray& acceptLanguage) {
    const DevStack::Reply reply = stack.get("country.php", {{"Accept-Language", acceptLanguage}});
    if (reply.status != 200)
        return {{"status", QString::number(reply.status)}};
    return decodeFormAnswer(reply.body);
}
} // namespace

class TestCountry : public QObject {
    Q_OBJECT

    std::unique_ptr<DevStack> m_stack;

private slots:
    void initTestCase() {
        m_stack = std::make_unique<DevStack>(QStringList{"--no-media"});
        QVERIFY2(m_stack->start(), qPrintable(m_stack->errorString()));
    }

    // Qt Test calls this before each test and each data row.
    void init() { QVERIFY(m_stack->reset()); }

    void cleanupTestCase() { QVERIFY(m_stack->stop()); }

    void countryFollowsAcceptLanguage_data() {
        QTest::addColumn<QByteArray>("acceptLanguage");
        QTest::addColumn<FormVariables>("expected");
        // Italy is the answer when no usable region is found, so the first row alone does not tell
        // a match from the fallback; the rows with other countries do.
        const FormVariables italy = country("Italy", "it");
        QTest::newRow("region") << QByteArray("it-IT") << italy;
        QTest::newRow("name with a space")
            << QByteArray("en-US,en;q=0.9") << country("United States", "us");
        // CH is unknown to the table and plain "de" has no region, so the search goes on to en-GB
        // at 0.8 although its weight is the lowest.
        QTest::newRow("region not in the table is passed over")
            << QByteArray("de-CH,de;q=0.9,en-GB;q=0.8") << country("United Kingdom", "gb");
        // es-MX comes first but weighs 0.2; tr-TR at 0.7 wins.
        QTest::newRow("weight before order")
            << QByteArray("es-MX;q=0.2, tr-TR;q=0.7") << country("Turkey", "tr");
        QTest::newRow("lower-case region") << QByteArray("pt-br") << country("Brazil", "br");
        // A weight of 0 means "not acceptable", so fr-FR must not give France. What remains has no
        // region, which leaves the fallback.
        QTest::newRow("refused language") << QByteArray("fr-FR;q=0, sa") << italy;
        QTest::newRow("language without region") << QByteArray("fr") << italy;
        // "Hant" names a script and must not be taken for a region.
        QTest::newRow("script, no region") << QByteArray("zh-Hant") << italy;
        QTest::newRow("anything") << QByteArray("*") << italy;
        QTest::newRow("empty") << QByteArray("") << italy;
    }
    void countryFollowsAcceptLanguage() {
        QFETCH(QByteArray, acceptLanguage);
        QFETCH(FormVariables, expected);
        QCOMPARE(lookUp(*m_stack, acceptLanguage), expected);
    }

    void failingAndRecovering() {
        QVERIFY(m_stack->control({{"fail", "country.php"}}));
        QCOMPARE(m_stack->get("country.php").status, 500);
        QVERIFY(m_stack->control({{"clear", "country.php"}}));
        QCOMPARE(lookUp(*m_stack, "it-IT"), country("Italy", "it"));
        // Counted since the reset before this test: the request that failed and the one that
        // worked.
        QCOMPARE(m_stack->stats().value("country.php").toInt(), 2);
    }

    void fixedCountryAndName_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<FormVariables>("expected");
        const QString longName = QStringLiteral("Republic of Thirty-One Letters!");
        // Guards the row's premise, since an edited text could change the length unnoticed.
        QCOMPARE(longName.size(), 31);
        QTest::newRow("country whatever the request says")
            << QStringList{"--country", "GB"} << country("United Kingdom", "gb");
        // Without a fixed country the code still follows the header, "it" for it-IT, and just the
        // name is replaced.
        QTest::newRow("over-long name")
            << QStringList{"--country-name", longName} << country(longName, "it");
        // The white space must arrive unchanged.
        QTest::newRow("name with white space around, fixed country")
            << QStringList{"--country", "eg", "--country-name", " \tEgypt \n"}
            << country(" \tEgypt \n", "eg");
    }
    // The request always says it-IT, so a country other than Italy has to come from the options.
    void fixedCountryAndName() {
        QFETCH(QStringList, arguments);
        QFETCH(FormVariables, expected);
        DevStack stack(QStringList{"--no-media"} + arguments);
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        QCOMPARE(lookUp(stack, "it-IT"), expected);
        QVERIFY(stack.stop());
    }

    // A country missing from the table is a command line error, exit code 2, and no silent
    // fallback to Italy.
    void unknownFixedCountryIsRefused() {
        const DevStack::Run run = DevStack::run({"--no-media", "--country", "zz"});
        QVERIFY(run.finished);
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 2);
    }
};

QTEST_GUILESS_MAIN(TestCountry)
#include "tst_country.moc"
