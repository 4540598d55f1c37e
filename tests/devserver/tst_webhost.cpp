/*
 * Checks the documents the dev web host serves, the faults and replacements that can be switched
 * on for a path, the house adverts and the request counts. One stack without a media server is
 * started for all tests, with its own probe text and an overridden room so that defaults cannot
 * pass by chance. It is reset before each test and each data row, which the count checks rely on.
 * A test typically sends control fields, requests a path, and compares the status and body with
 * what those fields should cause.
 */
#include "support/DevStack.h"

#include <QDomDocument>
#include <QImage>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <memory>

// Lets the field lists travel in a QVariant, which test data columns and QFETCH need. It has to
// stand outside any namespace.
Q_DECLARE_METATYPE(DevStack::Fields)

namespace {
const QString sentinel = QStringLiteral("custom-probe-text-1");
// Characters that must be escaped in XML, to see the override reach the client intact.
const QString roomOverride = QStringLiteral(R"(<lobby & "friends">)");

// chatConfig children in document order, or an error.
QList<QPair<QString, QString>> chatConfigEntries(const QByteArray& xml, QString* error) {
    // The result is a list of pairs and not a map, so that a key written twice is seen twice. The
    // error is left untouched on success, and callers test it for being empty.
    QDomDocument document;
    QString parseError;
    if (!document.setContent(xml, &parseError)) {
        *error = "not XML: " + parseError;
        return {};
    }
    if (document.documentElement().tagName() != QLatin1String("config")) {
        *error = "root is " + document.documentElement().tagName();
        return {};
    }
    const QDomElement chatConfig = document.documentElement().firstChildElement("chatConfig");
    if (chatConfig.isNull()) {
        *error = "no chatConfig";
        return {};
    }
    QList<QPair<QString, QString>> entries;
    // Steps over elements only, so whitespace and comments between them do not count. The text
    // comes back unescaped: &lt;lobby in the file reads as <lobby here.
    for (QDomElement e = chatConfig.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        entries.append({e.tagName(), e.text()});
    return entries;
}
} // namespace

class TestWebHost : public QObject {
    Q_OBJECT

    std::unique_ptr<DevStack> m_stack;

    QByteArray probeBody() const { return m_stack->get("check.txt").body; }

private slots:
    void initTestCase() {
        // An override is given as key=value; its value holds quotes, an ampersand and an angle
        // bracket, and is expected back unchanged in the config test.
        m_stack = std::make_unique<DevStack>(QStringList{
            "--no-media", "--sentinel", sentinel, "--config-override", "roomID=" + roomOverride});
        QVERIFY2(m_stack->start(), qPrintable(m_stack->errorString()));
        // Without media the address is empty, which the expected config values below build on.
        QCOMPARE(m_stack->mediaUrl(), QUrl());
    }

    // Runs before every test function and every data row, so faults, replaced bodies and counts do
    // not carry over. If the reset fails, that test is not run.
    void init() { QVERIFY(m_stack->reset()); }

    void cleanupTestCase() { QVERIFY(m_stack->stop()); }

    void probeIsTheSentinelExactly() {
        const DevStack::Reply reply = m_stack->get("check.txt");
        QCOMPARE(reply.status, 200);
        // Compared as a whole, so even a trailing newline would fail.
        QCOMPARE(reply.body, sentinel.toUtf8());
        QCOMPARE(reply.contentType, QByteArray("text/plain"));
    }

    void queryIsIgnored_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("probe") << "check.txt";
        QTest::newRow("config") << "chat02.xml";
        QTest::newRow("bad words") << "badwords.txt";
        QTest::newRow("country codes") << "isocodes.txt";
    }
    void queryIsIgnored() {
        QFETCH(QString, path);
        const DevStack::Reply plain = m_stack->get(path);
        const DevStack::Reply withQuery = m_stack->get(path + "?nocache=123&lang=en");
        QCOMPARE(plain.status, 200);
        QCOMPARE(withQuery.status, 200);
        QCOMPARE(withQuery.body, plain.body);
        // Both requests count under the bare path, so the query is no part of the key. The number
        // is right only because the counts were reset just before.
        QCOMPARE(m_stack->stats().value(path).toInt(), 2);
    }

    void configHasEveryKeyForThisStack_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // The addresses are known only once the stack runs; data functions are called after
        // initTestCase, so they can be read here.
        const QString web = m_stack->webUrl().toString();
        const QString rtmp = m_stack->rtmpUrl().toString();
        // This stack runs without a media server; an absent server has an empty address.
        const auto under = [](const QString& base, const QString& path) {
            // An empty base must give an empty value, not a bare "chat/".
            return base.isEmpty() ? QString() : base + path;
        };
        QTest::newRow("needsUpdate") << "needsUpdate"
                                     << "0";
        // The web address ends with a slash, as the test itself verifies, so file names are simply
        // appended.
        QTest::newRow("countryPHP") << "countryPHP" << web + "country.php";
        QTest::newRow("serverURI") << "serverURI" << under(rtmp, "chat/");
        QTest::newRow("streamURL") << "streamURL" << QString();
        QTest::newRow("P2PURI") << "P2PURI" << under(rtmp, "private/");
        QTest::newRow("roomID overridden") << "roomID" << roomOverride;
        QTest::newRow("cameraQ") << "cameraQ"
                                 << "400000";
        QTest::newRow("cameraFPS") << "cameraFPS"
                                   << "15";
        QTest::newRow("maxReports") << "maxReports"
                                    << "8";
        QTest::newRow("RoomChangeQ") << "RoomChangeQ"
                                     << "3";
        QTest::newRow("CamViews") << "CamViews"
                                  << "9";
        QTest::newRow("guestMessages") << "guestMessages"
                                       << "true";
        QTest::newRow("moderatePHP") << "moderatePHP" << web + "moderate.php";
        QTest::newRow("addMapURL") << "addMapURL" << web + "addmap.php";
        QTest::newRow("userMapURL") << "userMapURL" << web + "usermap.php";
        QTest::newRow("topUsersPHP") << "topUsersPHP" << web + "topusers.php";
        QTest::newRow("topUsersMenPHP") << "topUsersMenPHP" << web + "topusersmen.php";
        QTest::newRow("regPHP ends with a slash") << "regPHP" << web;
        QTest::newRow("phpCallNumber") << "phpCallNumber"
                                       << "6";
    }
    void configHasEveryKeyForThisStack() {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QVERIFY(m_stack->webUrl().toString().endsWith('/'));
        const DevStack::Reply reply = m_stack->get("chat02.xml");
        QCOMPARE(reply.status, 200);
        QString error;
        const auto entries = chatConfigEntries(reply.body, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QString value;
        int occurrences = 0;
        for (const auto& [k, v] : entries) {
            if (k == key) {
                value = v;
                ++occurrences;
            }
        }
        // An absent key and an empty one, such as streamURL, both leave the value empty; only the
        // count tells them apart. It also catches a key written twice.
        QCOMPARE(occurrences, 1);
        QCOMPARE(value, expected);
        // The rows above name 19 keys. As each is found exactly once, a total of 19 leaves no room
        // for an unlisted one, so a new key needs a row and a higher number here.
        QCOMPARE(entries.size(), 19);
    }

    void countryCodesAreTheClientsList() {
        const DevStack::Reply reply = m_stack->get("isocodes.txt");
        QCOMPARE(reply.status, 200);
        // Compared byte by byte, so the order counts and so does the repeated "sa".
        QCOMPARE(reply.body,
                 QByteArray("iq,sa,cg,eg,eh,gh,ir,in,jo,jm,mk,mm,sa,ng,af,kw,qa,ye,bh,ps,dz,tr,lk,"
                            "pk,om,sy"));
    }

    void badWordsAreACleanCommaList() {
        // The client keeps every piece as it is, so stray spaces, newlines or
        // empty pieces would become filter entries.
        const DevStack::Reply reply = m_stack->get("badwords.txt");
        QCOMPARE(reply.status, 200);
        const QList<QByteArray> words = reply.body.split(',');
        // Splitting an empty body still gives one piece, so the minimum also catches a list that
        // is missing.
        QVERIFY(words.size() >= 20);
        for (const QByteArray& word : words) {
            QVERIFY2(!word.isEmpty(), "empty piece");
            QCOMPARE(word.toLower(), word);
            // The list "a, b" would give the piece " b", and a newline at the end would stick to
            // the last word; both fail here. The cast matters because isspace is undefined for
            // negative char values.
            const bool hasSpace = std::any_of(word.begin(), word.end(),
                                              [](char c) { return std::isspace(uchar(c)); });
            QVERIFY2(!hasSpace, word.constData());
        }
    }

    void controlChangesAnswers_data() {
        QTest::addColumn<DevStack::Fields>("fields");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body"); // null: the normal body

        QTest::newRow("fail") << DevStack::Fields{{"fail", "check.txt"}} << "check.txt" << 500
                              << QByteArray();
        // With or without the slash, the same path is meant.
        QTest::newRow("fail with leading slash")
            << DevStack::Fields{{"fail", "/chat02.xml"}} << "chat02.xml" << 500 << QByteArray();
        QTest::newRow("fail leaves other paths alone")
            << DevStack::Fields{{"fail", "isocodes.txt"}} << "check.txt" << 200 << QByteArray();
        // The two fields work as a pair: body names the path and text gives what it answers.
        QTest::newRow("body replaces the document")
            << DevStack::Fields{{"body", "chat02.xml"}, {"text", "<config/>"}} << "chat02.xml"
            << 200 << QByteArray("<config/>");
        // The characters & = + and the space have a meaning in form encoding, so they survive only
        // if sending and receiving escape and unescape them alike.
        QTest::newRow("body keeps form separators")
            << DevStack::Fields{{"body", "badwords.txt"}, {"text", "a,b&c=d+e f"}} << "badwords.txt"
            << 200 << QByteArray("a,b&c=d+e f");
        // QByteArray("") is empty but not null, so an empty answer is really expected; a null one
        // would stand for the normal body.
        QTest::newRow("empty body") << DevStack::Fields{{"body", "isocodes.txt"}, {"text", ""}}
                                    << "isocodes.txt" << 200 << QByteArray("");
        // Fields take effect in order: the failure is set first, then the replaced body takes over
        // the same path, giving 200.
        QTest::newRow("later field wins")
            << DevStack::Fields{{"fail", "check.txt"}, {"body", "check.txt"}, {"text", "other"}}
            << "check.txt" << 200 << QByteArray("other");
        // Clear lifts what was set for the one path it names; the reset in the next row names
        // none.
        QTest::newRow("clear") << DevStack::Fields{{"fail", "check.txt"}, {"clear", "check.txt"}}
                               << "check.txt" << 200 << QByteArray();
        QTest::newRow("reset") << DevStack::Fields{{"fail", "check.txt"}, {"reset", ""}}
                               << "check.txt" << 200 << QByteArray();
    }
    void controlChangesAnswers() {
        QFETCH(DevStack::Fields, fields);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);

        // Fetched before the control request, since afterwards the path may already fail or answer
        // with other text.
        const QByteArray normal = m_stack->get(path).body;
        QVERIFY(m_stack->control(fields));
        const DevStack::Reply reply = m_stack->get(path);
        QCOMPARE(reply.status, status);
        // The body of a failure is not compared, only its status.
        if (status == 200)
            QCOMPARE(reply.body, body.isNull() ? normal : body);
    }

    void dropClosesWithoutAnswer() {
        QVERIFY(m_stack->control({{"drop", "check.txt"}}));
        // A plain socket shows exactly what arrives, down to nothing at all. The spy is attached
        // before connecting so that the disconnect cannot be missed.
        QTcpSocket socket;
        QSignalSpy disconnected(&socket, &QTcpSocket::disconnected);
        socket.connectToHost(m_stack->webUrl().host(), quint16(m_stack->webUrl().port()));
        QVERIFY(socket.waitForConnected(10000));
        // The request does not ask for the connection to be closed, so the closing comes from the
        // drop.
        socket.write("GET /check.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QVERIFY(disconnected.wait(10000));
        QCOMPARE(socket.readAll(), QByteArray());
        // A dropped request is counted like an answered one.
        QCOMPARE(m_stack->stats().value("check.txt").toInt(), 1);
        // Other paths still answer.
        QCOMPARE(m_stack->get("chat02.xml").status, 200);
    }

    void rejectedControlChangesNothing_data() {
        QTest::addColumn<DevStack::Fields>("fields");
        // Each row starts with a valid failure for check.txt and adds something invalid. If the
        // fields were applied one by one until the bad one, check.txt would answer 500 below.
        QTest::newRow("unknown field") << DevStack::Fields{{"fail", "check.txt"}, {"slow", "x"}};
        QTest::newRow("text without body")
            << DevStack::Fields{{"fail", "check.txt"}, {"text", "x"}};
        QTest::newRow("body without text")
            << DevStack::Fields{{"fail", "check.txt"}, {"body", "check.txt"}};
        QTest::newRow("empty path") << DevStack::Fields{{"fail", "check.txt"}, {"drop", ""}};
    }
    void rejectedControlChangesNothing() {
        QFETCH(DevStack::Fields, fields);
        QVERIFY(!m_stack->control(fields));
        const DevStack::Reply reply = m_stack->get("check.txt");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, sentinel.toUtf8());
    }

    // The house adverts: a picture of the banner's or the interstitial's
    // size for a known unit, a different one at the next load, and none
    // for a request that names no unit.
    void advertsTakeTurns_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::newRow("banner") << "ads/banner" << QSize(640, 200);
        QTest::newRow("interstitial") << "ads/interstitial" << QSize(720, 1280);
    }
    void advertsTakeTurns() {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        const DevStack::Reply first = m_stack->get(path + "?unit=dev-unit&app=dev-app");
        const DevStack::Reply second = m_stack->get(path + "?unit=dev-unit&app=dev-app");
        QCOMPARE(first.status, 200);
        QCOMPARE(QImage::fromData(first.body).size(), size);
        QCOMPARE(QImage::fromData(second.body).size(), size);
        // The same address twice in a row must bring two different pictures of equal size.
        QVERIFY(first.body != second.body);
        // The same path without a unit.
        QCOMPARE(m_stack->get(path).status, 404);
    }

    void statsCountEveryRequestPerPath() {
        QVERIFY(m_stack->control({{"fail", "chat02.xml"}}));
        QCOMPARE(m_stack->get("check.txt").status, 200);
        // The leading slash and the query are both dropped, so this adds to the count of check.txt
        // and makes it 2.
        QCOMPARE(m_stack->get("/check.txt?again=1").status, 200);
        QCOMPARE(m_stack->get("chat02.xml").status, 500);
        QCOMPARE(m_stack->get("nothing-here.txt").status, 404);
        // Asked once and ignored, to show below that reading the counts is not counted itself.
        m_stack->stats();

        // Failed and unknown paths count too, while the control request that set the failure does
        // not appear.
        const QJsonObject expected{{"check.txt", 2}, {"chat02.xml", 1}, {"nothing-here.txt", 1}};
        QCOMPARE(m_stack->stats(), expected);
        QVERIFY(m_stack->reset());
        // The reset empties the counts and leaves no entry of its own.
        QCOMPARE(m_stack->stats(), QJsonObject());
    }
};

QTEST_GUILESS_MAIN(TestWebHost)
#include "tst_webhost.moc"
