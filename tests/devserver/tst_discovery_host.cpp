/*
 * Checks the dev host's map tiles, top-user lists and user map over HTTP, against one stack that
 * is started once and shared by the tests. Tiles are decoded and judged by the share of pixels
 * close to the sea or land colour; the lists are parsed as JSON and compared column by column, so
 * order counts as well as content. The expected names and likes come from two seeded accounts plus
 * the bots, so changing the start arguments changes the expected lists. Nothing is reset between
 * tests: the map test leaves its reported device behind.
 */
#include "support/DevStack.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
// The share of a tile's pixels near a colour.
double shareOf(const QImage& image, QColor colour) {
    // The three channel differences are summed and the sum is compared with 12, each hit adding 1.
    // Against sea (170, 211, 223) a pixel (174, 214, 226) differs by 4+3+3 = 10 and counts; (174,
    // 215, 227) differs by 12 and does not.
    int near = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            near += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                        std::abs(c.blue() - colour.blue()) <
                    12;
        }
    }
    return double(near) / (image.width() * image.height());
}

// The two colours lie 72+28+10 = 110 apart, so with a limit of 12 no pixel can count for both.
const QColor sea(0xAA, 0xD3, 0xDF);
const QColor land(0xF2, 0xEF, 0xE9);

QStringList field(const QJsonArray& records, const char* name) {
    QStringList values;
    for (const QJsonValue& r : records) {
        // Going through QVariant turns numbers and strings alike into text and a missing key into
        // an empty string, so the columns stay aligned by record.
        values << r.toObject().value(name).toVariant().toString();
    }
    return values;
}
} // namespace

class TestDiscoveryHost : public QObject {
    Q_OBJECT

    std::unique_ptr<DevStack> m_stack;

private slots:
    void initTestCase() {
        m_stack = std::make_unique<DevStack>(
            QStringList{"--no-media", "--bots", "6", "--seed-account",
                        "ann@x.test:pw123456:@Annika:female:likes=500,pic=http://pics.test/ann.jpg",
                        "--seed-account", "bad@x.test:pw123456:@Badgirl:female:banned,likes=900"});
        QVERIFY2(m_stack->start(), qPrintable(m_stack->errorString()));
    }

    // Whole-world, open-sea and land tiles are drawn from the world's
    // outlines: PNG files in the colours of sea and land.
    void tilesArePngsOfLandAndSea_data() {
        QTest::addColumn<QString>("tile");
        // A minimum of 0.0 leaves that colour unchecked for the row.
        QTest::addColumn<double>("minSea");
        QTest::addColumn<double>("minLand");
        QTest::newRow("the world") << "0/0/0" << 0.4 << 0.2;
        QTest::newRow("the north Pacific at zoom 3") << "3/0/3" << 0.97 << 0.0;
        QTest::newRow("the Balkans at zoom 5") << "5/17/11" << 0.0 << 0.6;
        // Tiles are zoom/column/row. At zoom 8 a column spans 360/256 = 1.40625 degrees, so column
        // 139 runs from about 15.47 to 16.88 east, around Vienna's 16.37.
        QTest::newRow("Vienna at zoom 8") << "8/139/88" << 0.0 << 0.8;
    }
    void tilesArePngsOfLandAndSea() {
        QFETCH(QString, tile);
        QFETCH(double, minSea);
        QFETCH(double, minLand);
        const DevStack::Reply reply = m_stack->get("tiles/" + tile + ".png");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.contentType, QByteArray("image/png"));
        QVERIFY(reply.body.startsWith("\x89PNG\r\n\x1a\n"));
        const QImage image = QImage::fromData(reply.body, "PNG");
        // Checked before the shares, which divide by the pixel count; a body that does not decode
        // fails here.
        QCOMPARE(image.size(), QSize(256, 256));
        QVERIFY2(shareOf(image, sea) >= minSea, qPrintable(QString::number(shareOf(image, sea))));
        QVERIFY2(shareOf(image, land) >= minLand,
                 qPrintable(QString::number(shareOf(image, land))));
        // Served again from the cache, the same picture.
        QCOMPARE(m_stack->get("tiles/" + tile + ".png").body, reply.body);
    }

    void tilesOutsideTheSchemeAreNotFound_data() {
        QTest::addColumn<QString>("path");
        // Zoom 2 has 2^2 = 4 columns, 0 to 3, so 4 is the first one outside.
        QTest::newRow("column past the edge") << "tiles/2/4/0.png";
        QTest::newRow("zoom past the deepest") << "tiles/17/0/0.png";
        QTest::newRow("not numbers") << "tiles/a/b/c.png";
        QTest::newRow("a part too many") << "tiles/1/0/0/0.png";
    }
    void tilesOutsideTheSchemeAreNotFound() {
        QFETCH(QString, path);
        QCOMPARE(m_stack->get(path).status, 404);
    }

    // Accounts and account bots together, most likes first, one gender a
    // list; a banned account is listed with its flag.
    void topUsersOfEachGender() {
        const DevStack::Reply girls = m_stack->get("topusers.php");
        QCOMPARE(girls.status, 200);
        const QJsonArray women = QJsonDocument::fromJson(girls.body).array();
        QCOMPARE(field(women, "user_name"),
                 (QStringList{"@Badgirl", "@Annika", "@Giulia", "@Sofia"}));
        QCOMPARE(field(women, "user_likes"), (QStringList{"900", "500", "120", "55"}));
        QCOMPARE(field(women, "user_banned"), (QStringList{"yes", "no", "no", "no"}));
        QCOMPARE(women.at(1).toObject().value("user_picurl").toString(),
                 QStringLiteral("http://pics.test/ann.jpg"));

        const QJsonArray men =
            QJsonDocument::fromJson(m_stack->get("topusersmen.php").body).array();
        QCOMPARE(field(men, "user_name"), (QStringList{"@Kenji", "@Lukas"}));
        QCOMPARE(field(men, "user_gender"), (QStringList{"male", "male"}));
        // The bots' pictures are served by the host.
        const QUrl picture(men.at(0).toObject().value("user_picurl").toString());
        // Only the path of the picture's address is used, without its leading slash, since the
        // request goes to this stack.
        const DevStack::Reply avatar = m_stack->get(picture.path().mid(1));
        QCOMPARE(avatar.status, 200);
        QVERIFY(!QImage::fromData(avatar.body).isNull());
    }

    // Reported positions join the bots' on the map, latest first; a device
    // that reports again moves; a report that is not a position is refused.
    void mapEntriesFromReportsAndBots() {
        // Fetches the map anew at each call, so every use sees the reports made so far.
        const auto entries = [this] {
            return QJsonDocument::fromJson(m_stack->get("usermap.php").body)
                .object()
                .value("FL")
                .toArray();
        };
        QCOMPARE(field(entries(), "username"),
                 (QStringList{"@Giulia", "@Sofia", "@Lukas", "@Kenji"}));
        const DevStack::Fields report{{"id", "dev-1"},
                                      {"username", "@Annika"},
                                      {"latitude", "48.208200"},
                                      {"longitude", "16.373800"},
                                      {"picurl", "http://pics.test/ann.jpg"},
                                      {"gender", "female"}};
        QCOMPARE(m_stack->postForm("addmap.php", report).body, QByteArray("OK"));
        DevStack::Fields moved = report;
        // Fields are addressed by position: 2 is the latitude and 4, removed further down, the
        // picture address. Reordering the report would change other fields.
        moved[2].second = "-33.9";
        QCOMPARE(m_stack->postForm("addmap.php", moved).status, 200);
        const QJsonArray list = entries();
        QCOMPARE(field(list, "id").count("dev-1"), 1);
        QCOMPARE(list.at(0).toObject().value("latitude").toDouble(), -33.9);
        QCOMPARE(list.at(0).toObject().value("longitude").toDouble(), 16.3738);

        DevStack::Fields offTheMap = report;
        // Latitudes end at 90 degrees, so 95 is a number but not a position.
        offTheMap[2].second = "95";
        QCOMPARE(m_stack->postForm("addmap.php", offTheMap).status, 400);
        DevStack::Fields noPicture = report;
        noPicture.removeAt(4);
        QCOMPARE(m_stack->postForm("addmap.php", noPicture).status, 400);
        // The four bots and the single entry of dev-1.
        QCOMPARE(entries().size(), 5);
    }
};

QTEST_MAIN(TestDiscoveryHost)
#include "tst_discovery_host.moc"
