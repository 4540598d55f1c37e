/*
 * Checks that RoundedRect tints its 51 by 51 picture with a 24-bit colour while the shape stays as
 * it was, and that slice and borders fit that picture. The centre pixel is the reference: it is
 * opaque white in the source, so it must come out in exactly the colour asked for.
 */
#include "RoundedRect.h"

#include <QTest>

class TestRoundedRect : public QObject {
    Q_OBJECT

private slots:
    void tintTakesTheColourExactly_data() {
        QTest::addColumn<quint32>("color");
        QTest::newRow("panel") << 0xF9F9F9u;
        QTest::newRow("text field") << 0xF0F0F5u;
        QTest::newRow("green skin") << 0x089535u;
        // Three different channels, 1, 254 and 127, show up a swap that a grey would hide.
        QTest::newRow("odd channels") << 0x01FE7Fu;
        QTest::newRow("black") << 0x000000u;
        QTest::newRow("white") << 0xFFFFFFu;
    }

    void tintTakesTheColourExactly() {
        QFETCH(quint32, color);
        const QImage source = RoundedRect::picture();
        const QImage tinted = RoundedRect::createRoundedRect(color);
        QCOMPARE(tinted.size(), source.size());
        const QPoint centre = RoundedRect::centreSlice().topLeft();
        QCOMPARE(tinted.pixel(centre), qRgb(color >> 16, (color >> 8) & 0xFF, color & 0xFF));
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < source.width(); ++x) {
                const QRgb s = source.pixel(x, y);
                const QRgb t = tinted.pixel(x, y);
                // The shape is the picture's: the tint never touches alpha.
                QCOMPARE(qAlpha(t), qAlpha(s));
                // Pixels that are not fully opaque have just their alpha checked.
                if (qAlpha(s) == 255) {
                    QCOMPARE(t, tinted.pixel(centre));
                }
            }
        }
    }

    void withoutAColourTheBoxIsRed() {
        const QImage box = RoundedRect::createRoundedRect();
        QCOMPARE(box.pixel(RoundedRect::centreSlice().topLeft()), qRgb(0xFF, 0, 0));
    }

    void eachCallIsANewImage() {
        QImage first = RoundedRect::createRoundedRect(0x00FF00);
        const QImage second = RoundedRect::createRoundedRect(0x00FF00);
        // Painting on the first image must reach neither the second nor a later one of the same
        // colour.
        first.setPixel(25, 25, qRgb(1, 2, 3));
        QCOMPARE(second.pixel(25, 25), qRgb(0, 0xFF, 0));
        QCOMPARE(RoundedRect::createRoundedRect(0x00FF00).pixel(25, 25), qRgb(0, 0xFF, 0));
    }

    void pictureAndGridMatch() {
        const QImage source = RoundedRect::picture();
        QCOMPARE(source.size(), QSize(51, 51));
        // 25 + 1 + 25 gives the 51 pixels of a side, so borders and centre cover the picture
        // without a gap.
        QCOMPARE(RoundedRect::centreSlice(), QRect(25, 25, 1, 1));
        QCOMPARE(RoundedRect::borders(), QMargins(25, 25, 25, 25));
        // Opaque white inside the corners, see-through outside them.
        QCOMPARE(source.pixel(25, 25), qRgb(255, 255, 255));
        // qRgb() sets alpha to 255, so this also proves the middle of the top edge opaque.
        QCOMPARE(source.pixel(25, 0), qRgb(255, 255, 255));
        QCOMPARE(qAlpha(source.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(source.pixel(50, 50)), 0);
    }
};

QTEST_GUILESS_MAIN(TestRoundedRect)
#include "tst_rounded_rect.moc"
