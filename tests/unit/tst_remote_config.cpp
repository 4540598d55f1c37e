/*
 * Checks how XML settings, comma-separated word lists and interface translations are read. Each
 * settings test parses a small document and reads a key back as a number or as text. The list
 * tests split raw bytes and pin down the built-in lists, while the language tests go from a locale
 * tag to a file name and then through the contents of the files. A slot with a _data twin runs
 * once for each row of it, and no state passes from one test to the next.
 */
#include "Language.h"
#include "RemoteConfig.h"
#include "WordLists.h"

#include <QDomDocument>
#include <QFile>
#include <QSet>
#include <QTest>

#include <cmath>

class TestRemoteConfig : public QObject {
    Q_OBJECT

    static QByteArray document(const QString& inner) {
        return QStringLiteral("<config><chatConfig>%1</chatConfig></config>").arg(inner).toUtf8();
    }

private slots:
    void numbers_data() {
        QTest::addColumn<QString>("inner");
        QTest::addColumn<double>("expected"); // NaN where the text is not a number
        QTest::newRow("missing") << "" << 0.0;
        QTest::newRow("empty") << "<cameraQ></cameraQ>" << 0.0;
        QTest::newRow("plain") << "<cameraQ>48000</cameraQ>" << 48000.0;
        QTest::newRow("spaces around") << "<cameraQ>\n 15 \t</cameraQ>" << 15.0;
        QTest::newRow("fraction") << "<cameraQ>0.5</cameraQ>" << 0.5;
        QTest::newRow("not a number") << "<cameraQ>abc</cameraQ>" << qQNaN();
        QTest::newRow("number then text") << "<cameraQ>12px</cameraQ>" << qQNaN();
    }

    // A missing key and an empty element both read as 0, white space around a number is skipped,
    // and text that is only partly a number, such as 12px, gives NaN rather than 12. QVERIFY
    // leaves the function when it fails, so config is dereferenced only after a successful parse.
    void numbers() {
        QFETCH(QString, inner);
        QFETCH(double, expected);
        const auto config = RemoteConfig::parse(document(inner));
        QVERIFY(config);
        const double value = config->number("cameraQ");
        // NaN is unequal to everything, itself included, so it gets a branch of its own.
        if (std::isnan(expected)) {
            QVERIFY(std::isnan(value));
        } else {
            // QCOMPARE allows doubles a tiny relative error, but where 0 is expected only an exact
            // 0 passes.
            QCOMPARE(value, expected);
        }
    }

    // needsUpdate: anything but 0 sends guests to the update prompt; NaN
    // differs from 0.
    void needsUpdate_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("updateNeeded");
        QTest::newRow("0") << "0" << false;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("2") << "2" << true;
        QTest::newRow("abc") << "abc" << true;
    }

    void needsUpdate() {
        QFETCH(QString, value);
        QFETCH(bool, updateNeeded);
        const auto config =
            RemoteConfig::parse(document("<needsUpdate>" + value + "</needsUpdate>"));
        QVERIFY(config);
        QCOMPARE(config->number("needsUpdate") != 0, updateNeeded);
    }

    void textsAreTakenUnchanged() {
        const auto config = RemoteConfig::parse(
            document("<regPHP> http://h/reg/ </regPHP><roomID>lobby</roomID><guestMessages/>"));
        QVERIFY(config);
        QCOMPARE(config->text("regPHP"), QString(" http://h/reg/ "));
        QCOMPARE(config->text("roomID"), QString("lobby"));
        // An empty element and an absent one are both expected to equal QString(). Its comparison
        // treats null and empty strings alike, so callers must not count on telling the two cases
        // apart.
        QCOMPARE(config->text("guestMessages"), QString());
        QCOMPARE(config->text("serverURI"), QString());
    }

    void anyRootNameHoldsTheKeys() {
        const auto config = RemoteConfig::parse(
            "<whatever><chatConfig><roomID>r1</roomID></chatConfig></whatever>");
        QVERIFY(config);
        QCOMPARE(config->text("roomID"), QString("r1"));
    }

    void notXmlIsRefused_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        // The html element is never closed, so this is refused for not being well formed, not for
        // being HTML.
        QTest::newRow("html error page") << QByteArray("<html><body>oops</body>");
        QTest::newRow("plain text") << QByteArray("chatConfig");
    }

    void notXmlIsRefused() {
        QFETCH(QByteArray, text);
        QString error;
        QVERIFY(!RemoteConfig::parse(text, &error));
        QVERIFY(!error.isEmpty());
    }

    void listsSplitAtEveryComma_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("plain") << QByteArray("a,b,c") << QStringList{"a", "b", "c"};
        // Empty pieces are kept: two commas always make three entries, even when the last one is
        // empty.
        QTest::newRow("trailing comma") << QByteArray("a,b,") << QStringList{"a", "b", ""};
        QTest::newRow("nothing trimmed or lowered")
            << QByteArray(" A ,b\n") << QStringList{" A ", "b\n"};
        QTest::newRow("doubled comma") << QByteArray("a,,b") << QStringList{"a", "", "b"};
        // Empty input still yields one entry, the empty string, so the result is never an empty
        // list.
        QTest::newRow("empty text") << QByteArray() << QStringList{""};
    }

    void listsSplitAtEveryComma() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, expected);
        QCOMPARE(WordLists::split(text), expected);
    }

    // The country codes are compared as an ordered list, so their order and the repeated "sa" both
    // count. For the bad words, 170 entries with 166 distinct ones means that four entries are
    // repeats.
    void builtinLists() {
        QCOMPARE(WordLists::builtinCountryCodes(),
                 QString("iq,sa,cg,eg,eh,gh,ir,in,jo,jm,mk,mm,sa,ng,af,kw,qa,ye,bh,ps,dz,tr,lk,pk,"
                         "om,sy")
                     .split(','));
        const QStringList badWords = WordLists::builtinBadWords();
        QCOMPARE(badWords.size(), 170);
        QCOMPARE(QSet<QString>(badWords.begin(), badWords.end()).size(), 166);
        for (const QString& word : badWords) {
            // The chat filter looks for entries inside lowered text and minds their case, so an
            // upper-case entry would never match and an empty one would match everything. The
            // bounds and the lower-case test keep both out of the built-in list.
            QVERIFY2(word.size() >= 2 && word.size() <= 10 && word == word.toLower(),
                     qPrintable(word));
        }
    }

    void languageChoice_data() {
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("file");
        QTest::newRow("Brazilian Portuguese") << "pt-BR"
                                              << "pt.xml";
        QTest::newRow("Japanese") << "ja-JP"
                                  << "en.xml";
        QTest::newRow("Italian") << "it"
                                 << "it.xml";
        QTest::newRow("Arabic") << "ar-EG"
                                << "ar.xml";
        // Codes are matched with their case, so "DE" counts as unknown and falls back to English
        // just as Japanese does.
        QTest::newRow("upper case is not a code") << "DE"
                                                  << "en.xml";
        QTest::newRow("nothing") << ""
                                 << "en.xml";
    }

    void languageChoice() {
        QFETCH(QString, preferred);
        QFETCH(QString, file);
        QCOMPARE(Language::fileFor(Language::twoLetters(preferred)), file);
    }

    // All ten files carry the same keys, none empty, with the privacy text's
    // addresses filled in.
    void everyLanguageFileIsComplete_data() {
        QTest::addColumn<QString>("code");
        for (const char* code : {"ar", "de", "en", "es", "fr", "hi", "it", "pt", "ru", "tr"}) {
            QTest::newRow(code) << QString(code);
        }
    }

    void everyLanguageFileIsComplete() {
        QFETCH(QString, code);
        const auto english = Language::load("en", "https://w.example", "me@w.example");
        const auto language = Language::load(code, "https://w.example", "me@w.example");
        QVERIFY(english && language);
        QStringList keys;
        const QDomElement root = language->document().documentElement();
        QCOMPARE(root.tagName(), QString("app"));
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            keys.append(e.tagName());
            QVERIFY2(!language->text(e.tagName()).trimmed().isEmpty(), qPrintable(e.tagName()));
        }
        // The count catches a key missing from one file, and the loop below catches a misspelt
        // one, because English gives an empty text for a key it does not have.
        QCOMPARE(keys.size(), 65);
        for (const QString& key : keys) {
            QVERIFY2(!english->text(key).isEmpty(), qPrintable(key));
        }
        const QString policy = language->text("agreeText");
        QVERIFY(policy.contains("Brizzolan"));
        QVERIFY(policy.contains("https://w.example"));
        QVERIFY(policy.contains("me@w.example"));
        QVERIFY(!policy.contains("{{"));
        // Fifteen line breaks make sixteen lines, so a translation that merges or splits a
        // paragraph fails here.
        QCOMPARE(policy.count('\n'), 15);
        QVERIFY(language->text("noSuchKey").isEmpty());
    }

    void englishTextsAreTheAppsOwn() {
        const auto english = Language::load("en", {}, {});
        QVERIFY(english);
        QCOMPARE(english->text("chat"), QString("CHAT!"));
        QCOMPARE(english->text("agreeTitle"), QString("PRIVACY POLICY"));
        QCOMPARE(english->text("Agree"), QString("ACCEPT"));
        QCOMPARE(english->text("emailDontMatch"), QString("Email don't match"));
    }
};

// No test here needs a window or fonts, so the guiless main with its plain core application is
// enough.
QTEST_GUILESS_MAIN(TestRemoteConfig)
#include "tst_remote_config.moc"
