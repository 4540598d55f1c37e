// Checks the shipped pictures, sounds and flags under assets/: each listed
// file exists, decodes, has the size the app expects and is not blank.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

namespace {
// With the variable unset the path begins at "/assets/", which initTestCase() is there to catch.
QString assetPath(const QString& relative) {
    return qEnvironmentVariable("BRIZZOLAN_SOURCE_DIR") + QStringLiteral("/assets/") + relative;
}

// Count of pixels that are not fully transparent.
int visiblePixels(const QImage& img) {
    // In this format each pixel is one 32-bit value, so a scan line can be read as an array of
    // QRgb whatever format the file had.
    const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            n += qAlpha(line[x]) > 0;
    }
    return n;
}

// Mean colour of the pixels that are at least half opaque.
QRgb meanColour(const QImage& img) {
    const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
    qint64 r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb c = argb.pixel(x, y);
            if (qAlpha(c) < 128)
                continue;
            r += qRed(c), g += qGreen(c), b += qBlue(c), ++n;
        }
    // A picture with no pixel opaque enough gives transparent black instead of a division by zero.
    return n ? qRgb(int(r / n), int(g / n), int(b / n)) : qRgba(0, 0, 0, 0);
}

// A missing file and one that does not decode both give a null image, so callers need only test
// isNull().
QImage loadPng(const QString& relative) {
    const QString path = assetPath(relative);
    if (!QFile::exists(path))
        return {};
    return QImage(path, "PNG");
}

// Playing time of an MPEG-1 Layer III file with a constant bit rate, from its
// size and first frame header; -1 when the data is not such a file.
double mp3Seconds(const QByteArray& data) {
    qsizetype pos = 0;
    if (data.startsWith("ID3") && data.size() > 10) {
        // An ID3v2 tag stores its size in four bytes of seven bits each, and the size leaves out
        // the tag's own ten-byte header. Size bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the
        // first frame is expected at 267.
        const auto b = [&](int i) { return quint32(quint8(data[i])) & 0x7F; };
        pos = 10 + ((b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9));
    }
    // The frame header is four bytes long; a tag size pointing past the data ends here too.
    if (pos + 4 > data.size())
        return -1;
    const quint8 h1 = data[pos + 1], h2 = data[pos + 2];
    // A frame starts with eleven set bits: the whole first byte and the top three bits of the
    // second.
    const bool sync = quint8(data[pos]) == 0xFF && (h1 & 0xE0) == 0xE0;
    // The mask keeps the version and layer bits and drops the lowest bit, which only tells whether
    // a checksum follows, so 0xFA and 0xFB both pass.
    const bool mpeg1Layer3 = (h1 & 0x1E) == 0x1A;
    // Indexed by the upper four bits of the third header byte. The zeros at both ends stand for
    // headers without a usable rate and are refused below.
    static const int kbps[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                 112, 128, 160, 192, 224, 256, 320, 0};
    static const int rates[4] = {44100, 48000, 32000, 0};
    // The sample rate is only checked for being valid; with a constant bit rate the playing time
    // does not depend on it.
    if (!sync || !mpeg1Layer3 || kbps[h2 >> 4] == 0 || rates[(h2 >> 2) & 3] == 0)
        return -1;
    // For 16000 bytes after the tag and a third header byte of 0x90, the rate is 128 kbit/s and
    // the result 16000 * 8 / 128000 = 1 second.
    return double(data.size() - pos) * 8.0 / (kbps[h2 >> 4] * 1000.0);
}
} // namespace

// Qt Test runs the private slots as tests. A slot ending in "_data" fills a table for the test of
// the same name, which then runs once per row and fetches its columns by name with QFETCH, so
// column names and types must agree in both.
class TestAssets : public QObject {
    Q_OBJECT

private slots:
    // When this fails, Qt Test runs none of the other tests, so a wrong path gives one clear
    // message instead of a failure for each file.
    void initTestCase() {
        QVERIFY2(QDir(assetPath({})).exists(), "BRIZZOLAN_SOURCE_DIR does not point at the repo");
    }

    // Pictures in the two loops share the icon size. The size is compared exactly, so a picture of
    // any other size needs a row of its own.
    void pictures_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        const QSize icon(96, 96);
        for (const char* name :
             {"rooms_defaultgray", "hot", "chat", "chat_selected", "users", "users_selected",
              "rooms", "rooms_selected", "settings", "video", "live", "send", "redx", "male",
              "female", "browse_native", "camera_native", "like", "search"})
            QTest::newRow(name) << QStringLiteral("embedded/%1.png").arg(name) << icon;
        QTest::newRow("rounded") << "embedded/rounded.png" << QSize(51, 51);
        for (const char* name : {"cancel2",  "male",     "female",     "cancel",     "flaguser",
                                 "like_top", "map_icon", "speakeron",  "speakeroff", "backarrow",
                                 "color",    "like",     "likewhite",  "pin",        "save",
                                 "share",    "user",     "reportflag", "reply",      "block"})
            QTest::newRow(name) << QStringLiteral("images/%1.png").arg(name) << icon;
        QTest::newRow("bg2") << "images/bg2.png" << QSize(1080, 1920);
        QTest::newRow("bg2-540x960") << "images/bg2-540x960.png" << QSize(540, 960);
        QTest::newRow("logo256") << "images/logo256.png" << QSize(256, 256);
        QTest::newRow("chat-bg2") << "images/chat-bg2.png" << QSize(720, 1280);
        QTest::newRow("prohibited") << "images/prohibited.png" << QSize(192, 192);
        QTest::newRow("guest") << "images/guest.png" << QSize(512, 512);
        QTest::newRow("error") << "images/error.png" << QSize(192, 192);
        QTest::newRow("watermark") << "images/watermark.png" << QSize(600, 600);
    }

    void pictures() {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        const QImage img = loadPng(file);
        QVERIFY2(!img.isNull(), qPrintable(file + " is missing or not a PNG"));
        // Once the size matches, width times height is the real pixel count. A 96 by 96 icon has
        // 9216 pixels and needs at least 369 visible ones, as 368 * 25 is only 9200.
        QCOMPARE(img.size(), size);
        // At least 4 % of the picture is drawn on.
        QVERIFY(visiblePixels(img) * 25 >= size.width() * size.height());
    }

    void roundedKeepsItsCornersOutsideTheSlice() {
        // Converting a null image gives a null image, so the check below still catches a missing
        // file.
        const QImage img = loadPng("embedded/rounded.png").convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!img.isNull());
        // The stretched centre row and column are opaque white end to end.
        for (int i = 0; i < img.width(); ++i) {
            // 25 is the middle of the 0 to 50 range of a 51 pixel side, the size pictures() asks
            // for.
            QCOMPARE(img.pixel(25, i), qRgba(255, 255, 255, 255));
            QCOMPARE(img.pixel(i, 25), qRgba(255, 255, 255, 255));
        }
        // The four corners are cut away and every drawn pixel is white.
        for (const QPoint p : {QPoint(0, 0), QPoint(50, 0), QPoint(0, 50), QPoint(50, 50)})
            QCOMPARE(qAlpha(img.pixel(p)), 0);
        // Alpha is left out of the comparison, so the half-transparent pixels of a smooth edge
        // pass as long as their colour is white.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) > 0)
                    QCOMPARE(qRgb(qRed(img.pixel(x, y)), qGreen(img.pixel(x, y)),
                                  qBlue(img.pixel(x, y))),
                             qRgb(255, 255, 255));
    }

    // Each name stands for two files, the plain icon and the one with "_selected" added.
    void selectedTabIconsAreTinted_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("chat") << "chat";
        QTest::newRow("users") << "users";
        QTest::newRow("rooms") << "rooms";
    }

    // The shapes are compared by their number of visible pixels, not pixel by pixel.
    void selectedTabIconsAreTinted() {
        QFETCH(QString, name);
        const QImage normal = loadPng("embedded/" + name + ".png");
        const QImage selected = loadPng("embedded/" + name + "_selected.png");
        QVERIFY(!normal.isNull() && !selected.isNull());
        // Same shape, different colour: the selected one is clearly blue, the normal one grey.
        QCOMPARE(visiblePixels(selected), visiblePixels(normal));
        const QRgb c = meanColour(selected);
        const QRgb g = meanColour(normal);
        // Blue has to lead red by more than 80 of 255 steps, while the normal icon may differ by
        // less than 30 either way. A selected icon with no solid pixels has a mean of 0 in each
        // channel and fails here.
        QVERIFY(qBlue(c) - qRed(c) > 80);
        QVERIFY(qAbs(qBlue(g) - qRed(g)) < 30);
    }

    // The search fields' magnifier shows in their icon grey.
    void searchIconIsGrey() {
        const QImage icon = loadPng("embedded/search.png");
        QVERIFY(!icon.isNull());
        const QRgb c = meanColour(icon);
        // 0xCC is 204, so each channel may lie between 202 and 206.
        QVERIFY2(qAbs(qRed(c) - 0xCC) <= 2 && qAbs(qGreen(c) - 0xCC) <= 2 &&
                     qAbs(qBlue(c) - 0xCC) <= 2,
                 qPrintable(QString::number(c, 16)));
    }

    // The limits are ranges in seconds, so a sound can be replaced by one of similar length
    // without touching the test.
    void sounds_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("minSeconds");
        QTest::addColumn<double>("maxSeconds");
        QTest::newRow("tap") << "tap" << 0.05 << 0.3;
        QTest::newRow("pm") << "pm" << 0.1 << 1.0;
        QTest::newRow("save") << "save" << 0.2 << 1.5;
        QTest::newRow("connectpv") << "connectpv" << 0.5 << 2.5;
        QTest::newRow("rejectedcall") << "rejectedcall" << 0.5 << 3.2;
        QTest::newRow("callpv") << "callpv" << 1.0 << 3.2;
        QTest::newRow("callerid") << "callerid" << 1.0 << 3.2;
    }

    void sounds() {
        QFETCH(QString, name);
        QFETCH(double, minSeconds);
        QFETCH(double, maxSeconds);
        QFile f(assetPath("sounds/" + name + ".mp3"));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        const double seconds = mp3Seconds(f.readAll());
        // mp3Seconds() returns -1 for other data; testing that first keeps a wrong format apart
        // from a wrong length.
        QVERIFY2(seconds > 0, "not an MPEG-1 Layer III file");
        QVERIFY2(seconds >= minSeconds && seconds <= maxSeconds,
                 qPrintable(QString::number(seconds)));
    }

    // Only these flags are decoded; flagFolderHasEveryCodeAndItsLicence() checks the whole folder
    // by file name.
    void flags_data() {
        QTest::addColumn<QString>("code");
        for (const char* code : {"ad", "br", "cn", "de", "gb", "in", "jp", "ru", "us", "za", "zw"})
            QTest::newRow(code) << QString::fromLatin1(code);
    }

    void flags() {
        QFETCH(QString, code);
        const QImage img = loadPng("flags/" + code + ".png");
        QVERIFY2(!img.isNull(), qPrintable(code));
        QCOMPARE(img.size(), QSize(64, 48));
        // Every one of the 3072 pixels must show at least faintly, so a flag with cut corners or a
        // clear margin fails.
        QCOMPARE(visiblePixels(img), 64 * 48);
    }

    void flagFolderHasEveryCodeAndItsLicence() {
        const QStringList files = QDir(assetPath("flags")).entryList({"*.png"}, QDir::Files);
        // A lower limit, so further flags may be added as long as their names fit the pattern
        // below.
        QVERIFY2(files.size() >= 249, qPrintable(QString::number(files.size())));
        // Two lower-case letters and nothing else: "gb.png" passes, "GB.png" and "gb-eng.png" do
        // not.
        static const QRegularExpression name("^[a-z]{2}\\.png$");
        for (const QString& f : files)
            QVERIFY2(name.match(f).hasMatch(), qPrintable(f));
        QVERIFY(QFile::exists(assetPath("flags/LICENSE")));
    }

    void everyFolderSaysWhereItCameFrom_data() {
        QTest::addColumn<QString>("folder");
        for (const char* folder : {"embedded", "images", "sounds", "flags"})
            QTest::newRow(folder) << QString::fromLatin1(folder);
    }

    void everyFolderSaysWhereItCameFrom() {
        QFETCH(QString, folder);
        QFile f(assetPath(folder + "/SOURCES.md"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // More than 100 bytes are required, so an empty or token file does not count.
        QVERIFY(f.size() > 100);
    }
};

// Supplies main(). Because the class is declared in a .cpp file, its moc output has to be included
// after it, or the program does not link.
QTEST_MAIN(TestAssets)
#include "tst_assets.moc"
