/*
 * Runs the desktop picker from a request to its end, which is a delivered picture, a refusal or
 * silence after a cancel. The gallery test works through a real ImagePickerDialog in a QML window,
 * while the others call the picker's own methods and so need no window. Signal spies are attached
 * before the request they watch, because the tests judge the picker by how often it reports and by
 * what the signal carries.
 */
#include "DesktopImagePicker.h"
#include "OddFiles.h"
#include "QmlWindow.h"
#include "TestPattern.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The variable must be set for the test run: unset, it reads as an empty string and the path
// starts at /tests/pictures.
QString testPicture(const char* name) {
    return qEnvironmentVariable("BRIZZOLAN_SOURCE_DIR") + "/tests/pictures/" + name;
}
} // namespace

// The desktop picker with its file dialog, as the app's window has them.
class TestImagePickerUi : public QObject {
    Q_OBJECT

private slots:
    void galleryThroughTheDialog_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("delivered");
        QTest::newRow("portrait") << testPicture("face.jpg") << QSize(240, 240);
        // A default QSize counts as empty, and the test reads that as "this file must be refused".
        QTest::newRow("not a picture") << testPicture("SOURCES.md") << QSize();
    }
    void galleryThroughTheDialog() {
        QFETCH(QString, file);
        QFETCH(QSize, delivered);
        DesktopImagePicker picker("test-pattern");
        QmlWindow ui("Window { id: window; required property DesktopImagePicker picker\n"
                     "  visible: true; ImagePickerDialog { picker: window.picker } }",
                     {{"picker", QVariant::fromValue(&picker)}});
        QVERIFY2(ui.window, qPrintable(ui.error));
        QObject* dialog = ui.root->findChild<QObject*>("imagePickerDialog");
        QVERIFY(dialog);
        QVERIFY(!dialog->property("visible").toBool());
        QSignalSpy chosen(&picker, &ImagePicker::imageChosen);
        QSignalSpy refused(&picker, &ImagePicker::imageRefused);

        picker.browseForImage(800, 800, true);
        QTRY_VERIFY(dialog->property("visible").toBool());
        QVERIFY(dialog->property("nameFilters").toStringList().first().contains("*.jpg"));
        // As the dialog reports a file the user picked.
        QVERIFY(dialog->setProperty("selectedFile", QUrl::fromLocalFile(file)));
        // A signal can be invoked by name like a method, so this emits accepted without a click in
        // the dialog.
        QVERIFY(QMetaObject::invokeMethod(dialog, "accepted"));
        // Waiting for the sum lets either outcome end the wait, so a wrong one fails in the
        // comparisons below and not as a timeout.
        QTRY_COMPARE(chosen.size() + refused.size(), 1);
        QVERIFY(!picker.isBrowsing());
        if (delivered.isEmpty()) {
            QCOMPARE(refused.size(), 1);
            return;
        }
        QCOMPARE(chosen.size(), 1);
        const auto pixels = chosen.first().at(0).value<QImage>();
        QCOMPARE(pixels.size(), delivered);
        // FF D8 opens every JPEG stream, so the second argument has to be encoded data and not raw
        // pixels.
        QVERIFY(chosen.first().at(1).toByteArray().startsWith("\xFF\xD8"));
    }

    void cancelledDialogDeliversNothing() {
        DesktopImagePicker picker("test-pattern");
        QSignalSpy chosen(&picker, &ImagePicker::imageChosen);
        picker.browseForImage(800, 800, true);
        QVERIFY(picker.isBrowsing());
        picker.browseCancelled();
        QVERIFY(!picker.isBrowsing());
        // The portrait is one the gallery test gets delivered, so silence here comes from the
        // cancel and not from a bad file.
        picker.fileChosen(QUrl::fromLocalFile(testPicture("face.jpg")));
        // A signal that must not come cannot be polled for, so the test gives it a fixed time to
        // show up.
        QTest::qWait(100);
        QCOMPARE(chosen.size(), 0);
    }

    // A named pipe chosen in the dialog is refused at once, and quitting
    // right after the choice does not wait for a writer that never comes.
    void fifoIsRefusedAndQuittingDoesNotWait() {
        QTemporaryDir dir;
        const QString fifo = dir.filePath("waiting.jpg");
        QVERIFY(makeOddFile("fifo", fifo));
        {
            DesktopImagePicker picker("test-pattern");
            QSignalSpy refused(&picker, &ImagePicker::imageRefused);
            picker.browseForImage(800, 800, true);
            picker.fileChosen(QUrl::fromLocalFile(fifo));
            QTRY_COMPARE(refused.size(), 1);
        }
        DesktopImagePicker quitting("test-pattern");
        quitting.browseForImage(800, 800, true);
        // Nothing waits after this choice: the picker is destroyed as the function returns, and a
        // destructor blocked on the pipe would hang the test here.
        quitting.fileChosen(QUrl::fromLocalFile(fifo));
    }

    void cameraTakesOneTestPatternFrame() {
        DesktopImagePicker picker("test-pattern");
        QSignalSpy chosen(&picker, &ImagePicker::imageChosen);
        picker.takePicture(800, 800, true);
        QTRY_COMPARE(chosen.size(), 1);
        const auto pixels = chosen.first().at(0).value<QImage>();
        // The 800 by 800 request yields 800 by 600, so the size asked for is a limit and the frame
        // is not stretched to a square.
        QCOMPARE(pixels.size(), QSize(800, 600));
        QVERIFY(media::TestPattern::readCaptureTime(pixels));
    }
};

QTEST_MAIN(TestImagePickerUi)
#include "tst_image_picker_ui.moc"
