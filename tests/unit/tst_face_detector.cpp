/*
 * Runs OpenCvFaceDetector on two sample pictures, a portrait and one without a face, and on
 * pictures made from the portrait. detectNow() turns the callback of detect() into a return value
 * by running the event loop until the answer comes. The tests cover which faces are reported and
 * in whose coordinates, the failures when the cascade, the module or the picture is missing, and
 * the silence once the receiver is gone.
 */
#include "OpenCvFaceDetector.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>

namespace {
// BRIZZOLAN_SOURCE_DIR must name the source folder. Without it the path starts at "/tests" and the
// image will normally be null.
QImage testPicture(const char* name) {
    return QImage(qEnvironmentVariable("BRIZZOLAN_SOURCE_DIR") + "/tests/pictures/" + name);
}

// Gives the detection only if exactly one answer came. No answer within 20 seconds and more than
// one answer both give nullopt, so callers check the optional before they look inside.
std::optional<FaceDetection> detectNow(FaceDetector& detector, const QImage& pixels,
                                       const FaceCheckOptions& options) {
    QObject receiver;
    std::optional<FaceDetection> answer;
    int answers = 0;
    // The callback writes to locals of this function. The receiver is a local too, so after a
    // timeout it goes with them, and a late answer has no receiver left.
    detector.detect(pixels, options, &receiver, [&](const FaceDetection& detection) {
        answer = detection;
        ++answers;
    });
    if (!QTest::qWaitFor([&] { return answers > 0; }, 20000)) {
        return std::nullopt;
    }
    // Keeps the event loop running a little longer, so that a wrong second answer would still be
    // counted.
    QTest::qWait(50);
    return answers == 1 ? answer : std::nullopt;
}
} // namespace

class TestFaceDetector : public QObject {
    Q_OBJECT

private slots:
    void finds_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<FaceCheckOptions::Accuracy>("accuracy");
        QTest::addColumn<bool>("mostProminentOnly");
        QTest::addColumn<bool>("face");
        using A = FaceCheckOptions::Accuracy;
        QTest::newRow("portrait, low") << "face.jpg" << A::Low << true << true;
        QTest::newRow("portrait, high") << "face.jpg" << A::High << true << true;
        QTest::newRow("portrait, every face") << "face.jpg" << A::Low << false << true;
        QTest::newRow("coffee, low") << "no-face.jpg" << A::Low << true << false;
        QTest::newRow("coffee, high") << "no-face.jpg" << A::High << true << false;
    }
    void finds() {
        QFETCH(QString, picture);
        QFETCH(FaceCheckOptions::Accuracy, accuracy);
        QFETCH(bool, mostProminentOnly);
        QFETCH(bool, face);
        OpenCvFaceDetector detector;
        QVERIFY2(detector.isOperational(), "install opencv-data (scripts/setup)");
        const QImage pixels = testPicture(picture.toLatin1());
        QVERIFY(!pixels.isNull());

        FaceCheckOptions options;
        options.accuracy = accuracy;
        options.mostProminentFaceOnly = mostProminentOnly;
        const auto detection = detectNow(detector, pixels, options);
        QVERIFY(detection);
        QVERIFY2(!detection->failed(), qPrintable(detection->error));
        if (!face) {
            // A picture without a face is a successful check with an empty list, which is not the
            // same as failed().
            QVERIFY(detection->faces.isEmpty());
            return;
        }
        QVERIFY(!detection->faces.isEmpty());
        if (mostProminentOnly) {
            QCOMPARE(detection->faces.size(), 1);
        }
        // The astronaut's face: upper middle of the portrait.
        const QRect found = detection->faces.first();
        // The rectangle is in the pixels of the picture handed in, wider than an eighth of it and
        // with its centre in the upper half.
        QVERIFY(pixels.rect().contains(found));
        QVERIFY(found.width() > pixels.width() / 8);
        QVERIFY(found.center().y() < pixels.height() / 2);
    }

    void biggerPictureScaledBack() {
        OpenCvFaceDetector detector;
        const QImage pixels = testPicture("face.jpg");
        const QImage big = pixels.scaled(pixels.size() * 4);
        FaceCheckOptions options;
        options.mostProminentFaceOnly = true;
        const auto small = detectNow(detector, pixels, options);
        const auto large = detectNow(detector, big, options);
        QVERIFY(small && large && small->faces.size() == 1 && large->faces.size() == 1);
        // A face centred at (100, 60) in the small picture should be near (400, 240) in the large
        // one. Detection is not exact, so the distance may be up to a tenth of the large picture's
        // width.
        const QPointF expected = QPointF(small->faces.first().center()) * 4;
        QVERIFY(QLineF(expected, QPointF(large->faces.first().center())).length() <
                big.width() / 10);
    }

    // Two portraits side by side, one twice the size of the other.
    void mostProminentIsTheBiggest_data() {
        QTest::addColumn<bool>("mostProminentOnly");
        QTest::newRow("biggest only") << true;
        QTest::newRow("every face") << false;
    }
    void mostProminentIsTheBiggest() {
        QFETCH(bool, mostProminentOnly);
        const QImage portrait = testPicture("face.jpg");
        // For a portrait of 100 by 120 the canvas is 300 by 240: the small copy fills columns 0 to
        // 99 at half height, the doubled one columns 100 to 299.
        QImage pair(portrait.width() * 3, portrait.height() * 2, QImage::Format_RGB32);
        pair.fill(Qt::white);
        {
            // The block ends the painter before the detector gets the picture.
            QPainter painter(&pair);
            painter.drawImage(0, portrait.height() / 2, portrait);
            painter.drawImage(
                QRect(portrait.width(), 0, portrait.width() * 2, portrait.height() * 2), portrait);
        }
        OpenCvFaceDetector detector;
        FaceCheckOptions options;
        options.mostProminentFaceOnly = mostProminentOnly;
        const auto detection = detectNow(detector, pair, options);
        QVERIFY(detection && !detection->failed());
        QCOMPARE(detection->faces.size(), mostProminentOnly ? 1 : 2);
        // The comparison above has made sure that the list is not empty, so the iterator may be
        // followed. The order of the list plays no part.
        const QRect biggest =
            *std::max_element(detection->faces.cbegin(), detection->faces.cend(),
                              [](const QRect& a, const QRect& b) { return a.width() < b.width(); });
        // Only a face in the doubled copy starts at or beyond the width of one portrait.
        QVERIFY(biggest.left() >= portrait.width());
    }

    void withoutCascadeNotOperational() {
        QTemporaryDir empty;
        OpenCvFaceDetector detector(empty.path());
        QVERIFY(!detector.isOperational());
        const auto detection = detectNow(detector, testPicture("face.jpg"), {});
        QVERIFY(detection && detection->failed());
    }

    void withoutTheModuleEveryCheckSaysWhy() {
        QTemporaryDir empty;
        OpenCvFaceDetector detector({}, empty.filePath("missing-faces-module.so"));
        // Checked twice because the reason must come with every check, not only with the one that
        // first tries to load the module.
        for (int check = 0; check < 2; ++check) {
            const auto detection = detectNow(detector, testPicture("face.jpg"), {});
            QVERIFY(detection && detection->failed());
            QVERIFY2(detection->error.contains("face detection is not available"),
                     qPrintable(detection->error));
        }
    }

    void emptyPictureIsAnError() {
        OpenCvFaceDetector detector;
        const auto detection = detectNow(detector, QImage(), {});
        QVERIFY(detection && detection->failed());
    }

    void noAnswerAfterTheReceiverHasGone() {
        OpenCvFaceDetector detector;
        int answers = 0;
        auto receiver = std::make_unique<QObject>();
        detector.detect(testPicture("face.jpg"), {}, receiver.get(),
                        [&](const FaceDetection&) { ++answers; });
        // The event loop has not run since detect() was called, so the receiver goes before an
        // answer could be delivered through it.
        receiver.reset();
        // A second detection queues behind the first on the worker.
        QVERIFY(detectNow(detector, testPicture("no-face.jpg"), {}));
        // detectNow() has run the event loop until the second answer came, so an answer to the
        // first detection would have been counted by now.
        QCOMPARE(answers, 0);
    }
};

QTEST_GUILESS_MAIN(TestFaceDetector)
#include "tst_face_detector.moc"
