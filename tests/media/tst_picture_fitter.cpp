// SwscaleFitter: decoded NV12 pictures to the RGB a picture window shows,
// their colours read with the frame's colour space and range, fitted into
// the window with black around.
#include "SwscaleFitter.h"

#include <QTest>
#include <QVideoFrameFormat>

using media::SwscaleFitter;

namespace {
// Plain ints, so that values from the test tables fit unchanged; nv12() narrows them to bytes.
struct Yuv {
    int y;
    int u;
    int v;
};

// An NV12 frame whose left half has `left` and right half `right`.
QVideoFrame nv12(QSize size, Yuv left, Yuv right, QVideoFrameFormat::ColorSpace space,
                 QVideoFrameFormat::ColorRange range) {
    QVideoFrameFormat format(size, QVideoFrameFormat::Format_NV12);
    // Space and range are only labels on the frame: the bytes written below are the same whatever
    // they say, so a fitter that ignored them would show wrong colours.
    format.setColorSpace(space);
    format.setColorRange(range);
    QVideoFrame frame(format);
    if (!frame.map(QVideoFrame::WriteOnly)) {
        return {};
    }
    const int half = size.width() / 2;
    for (int row = 0; row < size.height(); ++row) {
        // Rows are stepped by bytesPerLine, not by the width, because a mapped frame may pad its
        // rows.
        uchar* luma = frame.bits(0) + row * frame.bytesPerLine(0);
        for (int x = 0; x < size.width(); ++x) {
            luma[x] = uchar(x < half ? left.y : right.y);
        }
    }
    // NV12 holds one U,V byte pair for each 2x2 block of pixels, so this plane has half the rows
    // and the same number of bytes in a row. Sizes must be even, or the last row and column get no
    // chroma.
    for (int row = 0; row < size.height() / 2; ++row) {
        uchar* chroma = frame.bits(1) + row * frame.bytesPerLine(1);
        for (int x = 0; x < size.width() / 2; ++x) {
            // Pair x colours pixel columns 2x and 2x + 1. At width 320 the half is 160: pair 79
            // (columns 158 and 159) is still left, pair 80 (column 160) is right, so chroma
            // changes at the same column as luma.
            const Yuv& colour = 2 * x < half ? left : right;
            chroma[2 * x] = uchar(colour.u);
            chroma[2 * x + 1] = uchar(colour.v);
        }
    }
    frame.unmap();
    return frame;
}

// Black in video range: luma starts at 16, and 128 is neutral chroma.
constexpr Yuv black{16, 128, 128};

// Compares channel by channel and leaves alpha out; the tolerance absorbs rounding in the
// conversion.
bool near(QRgb shown, QColor expected, int tolerance = 4) {
    return std::abs(qRed(shown) - expected.red()) <= tolerance &&
           std::abs(qGreen(shown) - expected.green()) <= tolerance &&
           std::abs(qBlue(shown) - expected.blue()) <= tolerance;
}

QByteArray describe(QRgb shown, QColor expected) {
    return QStringLiteral("shown %1, expected %2")
        .arg(QColor(shown).name(), expected.name())
        .toLatin1();
}
} // namespace

class TestPictureFitter : public QObject {
    Q_OBJECT

private slots:
    // Colours as a reference converter gives them; BT.709's red read as
    // BT.601, or video range read as full, misses by more than the slack.
    void colours_data() {
        // Space and range travel as ints, and colours() casts them back to their enums.
        QTest::addColumn<int>("space");
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("u");
        QTest::addColumn<int>("v");
        QTest::addColumn<QColor>("expected");
        const int bt601 = QVideoFrameFormat::ColorSpace_BT601;
        const int bt709 = QVideoFrameFormat::ColorSpace_BT709;
        const int video = QVideoFrameFormat::ColorRange_Video;
        const int full = QVideoFrameFormat::ColorRange_Full;
        QTest::newRow("BT.601 video white")
            << bt601 << video << 235 << 128 << 128 << QColor(Qt::white);
        QTest::newRow("BT.601 video black")
            << bt601 << video << 16 << 128 << 128 << QColor(Qt::black);
        QTest::newRow("BT.601 video red") << bt601 << video << 81 << 90 << 240 << QColor(Qt::red);
        QTest::newRow("BT.601 video green")
            << bt601 << video << 145 << 54 << 34 << QColor(Qt::green);
        QTest::newRow("BT.601 video blue")
            << bt601 << video << 41 << 240 << 110 << QColor(Qt::blue);
        // Video range spreads luma 16 to 235 over 0 to 255: (126 - 16) * 255 / 219 is 128. Grey
        // alone would not tell the ranges apart, since 126 read as full range is only 2 off; white
        // at 235 would be 20 off.
        QTest::newRow("BT.601 video grey")
            << bt601 << video << 126 << 128 << 128 << QColor(128, 128, 128);
        // Read with BT.601's factors, these values give a red channel of about 233 instead of 255,
        // far outside the tolerance of 4.
        QTest::newRow("BT.709 video red") << bt709 << video << 63 << 102 << 240 << QColor(Qt::red);
        QTest::newRow("BT.709 video green")
            << bt709 << video << 173 << 42 << 26 << QColor(Qt::green);
        QTest::newRow("BT.601 full white")
            << bt601 << full << 255 << 128 << 128 << QColor(Qt::white);
        QTest::newRow("BT.601 full grey")
            << bt601 << full << 128 << 128 << 128 << QColor(128, 128, 128);
        QTest::newRow("BT.601 full red") << bt601 << full << 76 << 85 << 255 << QColor(Qt::red);
    }
    void colours() {
        QFETCH(int, space);
        QFETCH(int, range);
        QFETCH(int, y);
        QFETCH(int, u);
        QFETCH(int, v);
        QFETCH(QColor, expected);
        const Yuv colour{y, u, v};
        // The window has the size of the frame, so only the colour conversion is tested, with no
        // scaling and no bars.
        const QSize size(64, 48);
        const QVideoFrame frame = nv12(size, colour, colour, QVideoFrameFormat::ColorSpace(space),
                                       QVideoFrameFormat::ColorRange(range));
        SwscaleFitter fitter;
        const QImage image = fitter.fit(frame, size);
        QCOMPARE(image.size(), size);
        QCOMPARE(image.format(), QImage::Format_RGB32);
        // Both far corners and a point near the middle: a row or column left unwritten at the edge
        // would show.
        for (const QPoint at : {QPoint(0, 0), QPoint(31, 24), QPoint(63, 47)}) {
            QVERIFY2(near(image.pixel(at), expected), describe(image.pixel(at), expected));
        }
    }

    // The picture keeps its shape inside the window, centred, black
    // around it; its left half stays on the left.
    void fitsWithBlackAround_data() {
        QTest::addColumn<QSize>("windowSize");
        QTest::addColumn<QRect>("picture");
        QTest::newRow("same size") << QSize(320, 240) << QRect(0, 0, 320, 240);
        QTest::newRow("scaled up") << QSize(640, 480) << QRect(0, 0, 640, 480);
        // At full width the 4:3 picture is 360 * 240 / 320 = 270 rows high. Of the 90 rows left
        // over, 44 are expected above and 46 below, not 45 each.
        QTest::newRow("taller: bars above and below") << QSize(360, 360) << QRect(0, 44, 360, 270);
        // Here the height limits: 240 rows allow 320 columns, and the 160 left over make two bars
        // of 80.
        QTest::newRow("wider: bars left and right") << QSize(480, 240) << QRect(80, 0, 320, 240);
        QTest::newRow("smaller and wider") << QSize(300, 150) << QRect(50, 0, 200, 150);
    }
    void fitsWithBlackAround() {
        QFETCH(QSize, windowSize);
        QFETCH(QRect, picture);
        const Yuv white{235, 128, 128};
        const Yuv red{81, 90, 240};
        const QVideoFrame frame = nv12({320, 240}, white, red, QVideoFrameFormat::ColorSpace_BT601,
                                       QVideoFrameFormat::ColorRange_Video);
        SwscaleFitter fitter;
        const QImage image = fitter.fit(frame, windowSize);
        QCOMPARE(image.size(), windowSize);
        const QPoint centre = picture.center();
        const int quarter = picture.width() / 4;
        // Two points lie mid-height, a quarter of the width either side of the centre, clear of
        // the white-red border where scaling may blend colours. The other two lie 2 pixels inside
        // opposite corners and show that the picture really fills its rectangle.
        const QList<QPair<QPoint, QColor>> expected{
            {centre - QPoint(quarter, 0), Qt::white},
            {centre + QPoint(quarter, 0), Qt::red},
            {picture.topLeft() + QPoint(2, 2), Qt::white},
            {picture.bottomRight() - QPoint(2, 2), Qt::red},
        };
        for (const auto& [at, colour] : expected) {
            QVERIFY2(near(image.pixel(at), colour), describe(image.pixel(at), colour));
        }
        // Every pixel outside the picture is black.
        for (int y = 0; y < windowSize.height(); ++y) {
            for (int x = 0; x < windowSize.width(); ++x) {
                // No tolerance here, unlike the picture's own colours: the bars must be exactly
                // black. Where the picture fills the window this check has no pixels to look at.
                if (!picture.contains(x, y) && image.pixel(x, y) != qRgb(0, 0, 0)) {
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) is not black").arg(x).arg(y)));
                }
            }
        }
    }

    void refusesWhatItCannotFit_data() {
        QTest::addColumn<QVideoFrame>("frame");
        QTest::addColumn<QSize>("windowSize");
        // A frame that can be fitted, so that in the rows using it only the window size can be the
        // reason for refusal.
        const QVideoFrame picture =
            nv12({64, 48}, black, black, QVideoFrameFormat::ColorSpace_BT601,
                 QVideoFrameFormat::ColorRange_Video);
        QTest::newRow("no picture") << QVideoFrame() << QSize(64, 48);
        // A default QSize is -1 by -1, which is invalid, not merely empty.
        QTest::newRow("no window size") << picture << QSize();
        // At one pixel wide, a 4:3 picture would be less than one pixel high.
        QTest::newRow("a window of one pixel") << picture << QSize(1, 1);
        // The size is fine, but YUV420P keeps U and V in separate planes, where NV12 interleaves
        // them in one.
        QTest::newRow("not NV12") << QVideoFrame(QVideoFrameFormat(
                                         {64, 48}, QVideoFrameFormat::Format_YUV420P))
                                  << QSize(64, 48);
    }
    void refusesWhatItCannotFit() {
        QFETCH(QVideoFrame, frame);
        QFETCH(QSize, windowSize);
        SwscaleFitter fitter;
        // Refusal is a null image, not a black one of the window's size.
        QVERIFY(fitter.fit(frame, windowSize).isNull());
    }
};

// Frames and images are handled in memory only, so the test needs no GUI application and no
// display.
QTEST_GUILESS_MAIN(TestPictureFitter)
#include "tst_picture_fitter.moc"
