#include "AssetPath.h"
#include "CachedImage.h"
#include "TextureCache.h"

#include <QPainter>
#include <QTest>

#include <memory>

namespace {
QString flag(int i) {
    static const QStringList codes{"it", "de", "fr", "es", "jp"};
    return QStringLiteral("assets/flags/%1.png").arg(codes.at(i));
}
} // namespace

// The shared picture cache: one read per picture however many controls
// show it, and a bounded number of unshown pictures kept for later.
class TestTextureCache : public QObject {
    Q_OBJECT

private slots:
    void onePictureIsReadOnceAndShared() {
        TextureCache cache;
        const QImage first = cache.acquire(flag(0));
        const QImage second = cache.acquire(flag(0));
        QVERIFY(!first.isNull());
        QCOMPARE(second.cacheKey(), first.cacheKey());
        QCOMPARE(cache.loads(), 1);
        QCOMPARE(cache.shownCount(), 1);

        cache.release(flag(0));
        QCOMPARE(cache.keptCount(), 0);
        cache.release(flag(0));
        QCOMPARE(cache.shownCount(), 0);
        QCOMPARE(cache.keptCount(), 1);
        QVERIFY(!cache.acquire(flag(0)).isNull());
        QCOMPARE(cache.loads(), 1);
    }

    // With room for two unshown pictures, releasing a third drops the one
    // shown longest ago; pictures on show are never dropped.
    void unshownPicturesBeyondTheLimitGo() {
        TextureCache cache(2);
        for (int i = 0; i < 4; ++i) {
            cache.acquire(flag(i));
        }
        for (int i = 0; i < 3; ++i) {
            cache.release(flag(i));
        }
        QCOMPARE(cache.keptCount(), 2);
        QCOMPARE(cache.shownCount(), 1);

        cache.acquire(flag(1));
        cache.acquire(flag(2));
        cache.acquire(flag(3));
        QCOMPARE(cache.loads(), 4);
        cache.acquire(flag(0));
        QCOMPARE(cache.loads(), 5);
    }

    void onlyShippedFilesAreRead_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty") << "";
        QTest::newRow("missing flag") << "assets/flags/zz.png";
        QTest::newRow("climbing out") << "assets/flags/../../etc/passwd";
        QTest::newRow("absolute") << "/etc/passwd";
        QTest::newRow("resource outside the assets") << ":/qt/qml/Brizzolan/qml/AppWindow.qml";
    }
    void onlyShippedFilesAreRead() {
        QFETCH(QString, path);
        TextureCache cache;
        QVERIFY(cache.acquire(path).isNull());
        cache.release(path);
        QCOMPARE(cache.shownCount(), 0);
        QCOMPARE(cache.keptCount(), 0);
        QCOMPARE(cache.loads(), 0);
    }

    // An item holds its picture as shown while it exists and shows it, and
    // gives it back when its source changes or it goes away.
    void imageItemHoldsWhatItShows() {
        TextureCache cache;
        auto item = std::make_unique<CachedImage>();
        item->setSource(flag(0));
        QVERIFY(!item->ready());
        item->setCache(&cache);
        QVERIFY(item->ready());
        QCOMPARE(cache.shownCount(), 1);

        item->setSource(flag(1));
        QCOMPARE(cache.shownCount(), 1);
        QCOMPARE(cache.keptCount(), 1);

        item->setSource(QStringLiteral("assets/flags/zz.png"));
        QVERIFY(!item->ready());
        QCOMPARE(cache.shownCount(), 0);

        item->setSource(flag(1));
        item.reset();
        QCOMPARE(cache.shownCount(), 0);
        QCOMPARE(cache.keptCount(), 2);
        QCOMPARE(cache.loads(), 2);
    }

    // Over an opaque matte the item paints the picture seen through at its
    // opacity, as the picture at that opacity over a coloured background
    // would look, and says that it covers what lies below.
    void pictureOverMatteIsOneOpaquePicture() {
        TextureCache cache;
        CachedImage item;
        item.setCache(&cache);
        item.setSource(flag(0));
        QVERIFY(!item.opaquePainting());
        const QImage picture =
            QImage(AssetPath::filePath(flag(0))).convertToFormat(QImage::Format_RGB32);
        item.setSize(picture.size());
        item.setMatte(QColor(0x20, 0x40, 0xF0));
        item.setImageOpacity(0.6);
        QVERIFY(item.opaquePainting());

        QImage painted(picture.size(), QImage::Format_RGB32);
        painted.fill(Qt::black);
        QPainter painter(&painted);
        item.paint(&painter);
        painter.end();
        const QPoint middle(picture.width() / 2, picture.height() / 2);
        const QColor source = picture.pixelColor(middle);
        const QColor shown = painted.pixelColor(middle);
        QVERIFY(qAbs(shown.red() - qRound(0.4 * 0x20 + 0.6 * source.red())) <= 2);
        QVERIFY(qAbs(shown.green() - qRound(0.4 * 0x40 + 0.6 * source.green())) <= 2);
        QVERIFY(qAbs(shown.blue() - qRound(0.4 * 0xF0 + 0.6 * source.blue())) <= 2);
    }
};

QTEST_MAIN(TestTextureCache)
#include "tst_texture_cache.moc"
