/*
 * Checks that PickedPicture turns a chosen file, or an image in memory, into pixels and a JPEG of
 * the same size within an 800 by 800 box, or else refuses it. The helpers make the input: encoded
 * one-colour pictures and a BMP header with nothing behind it, while makeOddFile supplies paths
 * that are not ordinary pictures. File contents pass through a temporary folder because fromFile
 * takes a path. A refused pick has to come back without a JPEG.
 */
#include "PickedPicture.h"
#include "support/OddFiles.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

namespace {
QByteArray encoded(QSize size, const char* format, bool progressive = false) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// A BMP header that claims a picture far too big, with no pixels behind it.
QByteArray hugeBmpHeader() {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // BMP numbers have their low byte first, while QDataStream writes the high byte first by
    // default; without this the claimed size would be misread.
    out.setByteOrder(QDataStream::LittleEndian);
    const qint32 width = 10000;
    const qint32 height = 5000;
    // Raw bytes are needed here, as streaming a C string with << would put a length in front of
    // the signature.
    out.writeRawData("BM", 2);
    // The file header takes 14 bytes and the info header 40, so pixels would start at 54. The
    // claimed data is 10000 * 5000 * 3 = 150,000,000 bytes, which still fits the signed 32-bit
    // product.
    out << quint32(54 + width * height * 3) << quint32(0) << quint32(54);
    out << quint32(40) << width << height << quint16(1) << quint16(24) << quint32(0)
        << quint32(width * height * 3) << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    return bytes;
}
} // namespace

class TestPickedPicture : public QObject {
    Q_OBJECT

private slots:
    void fromFile_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("keepAspectRatio");
        // An empty size: refused.
        QTest::addColumn<QSize>("delivered");

        const QByteArray jpeg = encoded({1600, 1200}, "jpeg");
        // The wider side decides the scale: 800 / 1600 = 0.5, and 1200 * 0.5 = 600.
        QTest::newRow("big jpeg fitted") << jpeg << true << QSize(800, 600);
        // A picture that already fits is not enlarged when its aspect ratio is kept.
        QTest::newRow("small png kept") << encoded({300, 200}, "png") << true << QSize(300, 200);
        // Without the aspect ratio each side is scaled to the box on its own, 400 to 800 and 100
        // to 800, even though that enlarges the picture.
        QTest::newRow("stretched without aspect")
            << encoded({400, 100}, "png") << false << QSize(800, 800);
        QTest::newRow("progressive jpeg")
            << encoded({1000, 1000}, "jpeg", true) << true << QSize(800, 800);
        QTest::newRow("bytes after the end marker")
            << jpeg + QByteArray(300, 'x') << true << QSize(800, 600);
        QTest::newRow("cut-off jpeg") << jpeg.left(jpeg.size() / 2) << true << QSize();
        // Only the two bytes of the end marker are gone, yet the file counts as incomplete; extra
        // bytes after the marker, as in the row above, do no harm.
        QTest::newRow("jpeg missing its end marker") << jpeg.chopped(2) << true << QSize();
        QTest::newRow("text") << QByteArray("hello, not a picture\n") << true << QSize();
        QTest::newRow("empty") << QByteArray() << true << QSize();
        QTest::newRow("huge header") << hugeBmpHeader() << true << QSize();
    }
    void fromFile() {
        QFETCH(QByteArray, file);
        QFETCH(bool, keepAspectRatio);
        QFETCH(QSize, delivered);
        QTemporaryDir dir;
        const QString path = dir.filePath("chosen");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
        // Closing flushes the buffered bytes, which fromFile needs because it opens the path by
        // itself.
        out.close();

        const PickedPicture picture = PickedPicture::fromFile(path, {800, 800}, keepAspectRatio);
        // QSize() is -1 by -1, which isEmpty() counts as empty, so the refused rows end here.
        if (delivered.isEmpty()) {
            QVERIFY(!picture.isValid());
            QVERIFY(picture.pixels.isNull());
            QVERIFY(picture.jpeg.isEmpty());
            return;
        }
        QVERIFY2(picture.isValid(), qPrintable(picture.refusal));
        QCOMPARE(picture.pixels.size(), delivered);
        // The JPEG is decoded again because it is a second copy of the picture, whose size could
        // differ from that of the pixels.
        QImage fromJpeg;
        QVERIFY(fromJpeg.loadFromData(picture.jpeg, "jpeg"));
        QCOMPARE(fromJpeg.size(), delivered);
    }

    void hugePictureRefusedAsTooBig() {
        QTemporaryDir dir;
        QFile out(dir.filePath("huge.bmp"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(hugeBmpHeader());
        out.close();
        const PickedPicture picture = PickedPicture::fromFile(out.fileName(), {800, 800}, true);
        // The reason matters, not just the refusal: this file has no pixels either, so it could
        // also be turned down as damaged.
        QVERIFY2(picture.refusal.contains("too big"), qPrintable(picture.refusal));
    }

    // What a file dialog may answer besides a picture: each is refused at
    // once, never read whole, never waited on.
    void oddFilesAreRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe nobody writes to") << "fifo";
        QTest::newRow("link to a character device") << "zero";
        QTest::newRow("folder") << "folder";
        QTest::newRow("file over the bound") << "huge";
    }
    void oddFilesAreRefused() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        // The name looks like that of a picture, so the refusal has to come from what is found at
        // the path.
        const QString path = dir.filePath("chosen.jpg");
        QVERIFY(makeOddFile(kind, path));
        const PickedPicture picture = PickedPicture::fromFile(path, {800, 800}, true);
        QVERIFY(!picture.isValid());
        QVERIFY(picture.jpeg.isEmpty());
    }

    // JPEG has no transparency, and Qt::transparent is black with zero alpha, so merely dropping
    // the alpha would turn these pixels black.
    void transparencyTurnsWhite() {
        QImage clear(50, 50, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        const PickedPicture picture = PickedPicture::fromImage(clear, {800, 800}, true);
        QVERIFY(picture.isValid());
        QCOMPARE(picture.pixels.pixelColor(25, 25), QColor(Qt::white));
    }
};

QTEST_GUILESS_MAIN(TestPickedPicture)
#include "tst_picked_picture.moc"
