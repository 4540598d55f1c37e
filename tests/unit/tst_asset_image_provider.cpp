/*
 * Requests one shipped picture from AssetImageProvider with and without a prefetch and compares
 * sizes and pixels, then tries a dropped prefetch and a path that is not a picture. Each test
 * makes its own providers, so no decoded picture carries over from one to another.
 */
#include "AssetImageProvider.h"
#include "AssetPath.h"

#include <QImage>
#include <QTest>

// A picture decoded ahead of its request is the one a plain request gives,
// at every size asked for, and a failed or dropped decode costs nothing.
class TestAssetImageProvider : public QObject {
    Q_OBJECT

    static constexpr const char* background = "assets/images/bg2-540x960.png";

private slots:
    void prefetchedPictureMatchesPlainRequest_data() {
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("expected");
        // A size of -1, -1 is an invalid QSize and asks for no scaling.
        QTest::newRow("own size") << QSize(-1, -1) << QSize(540, 960);
        // A box larger than the picture does not enlarge it.
        QTest::newRow("larger box") << QSize(1080, 1920) << QSize(540, 960);
        // A side of 0 is left open and follows from the proportions: 270 is half of 540, so the
        // height is 960 / 2 = 480.
        QTest::newRow("smaller width") << QSize(270, 0) << QSize(270, 480);
        QTest::newRow("smaller height") << QSize(0, 240) << QSize(135, 240);
    }

    void prefetchedPictureMatchesPlainRequest() {
        QFETCH(QSize, requested);
        QFETCH(QSize, expected);
        AssetImageProvider plain;
        QSize plainSize;
        const QImage reference = plain.requestImage(background, &plainSize, requested);
        QCOMPARE(plainSize, expected);

        AssetImageProvider provider;
        provider.prefetch(background);
        // Asked twice, so that the result is the same whether or not the first request uses up the
        // prefetched picture.
        for (int request = 0; request < 2; ++request) {
            QSize size;
            const QImage image = provider.requestImage(background, &size, requested);
            QCOMPARE(size, expected);
            QCOMPARE(image, reference);
        }
    }

    void droppedPrefetchIsReadAgain() {
        AssetImageProvider provider;
        provider.prefetch(background);
        provider.dropPrefetched();
        QSize size;
        QVERIFY(!provider.requestImage(background, &size, QSize()).isNull());
        QCOMPARE(size, QSize(540, 960));
    }

    void prefetchOutsideTheAssetsGivesNothing() {
        AssetImageProvider provider;
        // An expected message must be registered before the call that logs it, and each
        // registration covers one message. Both the prefetch and the request warn, hence the
        // second one below.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a shipped picture"));
        provider.prefetch("locales/en.xml");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a shipped picture"));
        // Starts as 1 x 1, so the last check shows that requestImage has written an empty size.
        QSize size(1, 1);
        QVERIFY(provider.requestImage("locales/en.xml", &size, QSize()).isNull());
        QVERIFY(size.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAssetImageProvider)
#include "tst_asset_image_provider.moc"
