/*
 * Runs a picture from a file through the face check and the upload, once with a face and once
 * without. The accepted picture must end up on the dev web host byte for byte, and the refused one
 * must never be sent. Both rows share one host, so uploads are compared with a count taken just
 * before.
 */
#include "AppStart.h"
#include "OpenCvFaceDetector.h"
#include "PickedPicture.h"
#include "ProfilePicture.h"
#include "support/DevStack.h"
#include "support/TestServices.h"

#include <QTest>

// A signed-in user sets a new picture: the picker's output, the real face
// detector and the dev web host's moderation, end to end.
class TestPictureUpload : public QObject {
    Q_OBJECT

    std::unique_ptr<DevStack> m_stack;

private slots:
    void initTestCase() {
        m_stack = std::make_unique<DevStack>(QStringList{"--no-media"});
        QVERIFY2(m_stack->start(), qPrintable(m_stack->errorString()));
    }

    void newPicture_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("a face") << "face.jpg" << true;
        QTest::newRow("no face") << "no-face.jpg" << false;
    }
    void newPicture() {
        QFETCH(QString, file);
        QFETCH(bool, accepted);
        TestServices services("device-1");
        OpenCvFaceDetector detector;
        QVERIFY(detector.isOperational());
        Main::Services withDetector = services.services();
        // Only the detector is swapped in this copy of the services. It is declared before main
        // and so outlives it.
        withDetector.faceDetector = &detector;
        const QString guestPic = m_stack->webUrl().resolved(QUrl("pics/guest.png")).toString();
        AppSettings settings = services.settings({});
        settings.guestPicUrl = guestPic;
        Main main(settings, withDetector);
        const AppStart start(main);
        QTRY_VERIFY(main.langLoaded);
        main.authUser = true;
        main.myNCObject.UserName = "@Ann";
        // A known starting picture, so that the refused row can show it unchanged.
        main.myNCObject.myPicURL = guestPic;
        main.moderatePHP = m_stack->webUrl().resolved(QUrl("moderate.php")).toString();
        main.regPHP = m_stack->webUrl().toString();
        ProfilePicture picture;
        picture.setMain(&main);
        picture.initialize();

        const PickedPicture chosen = PickedPicture::fromFile(
            qEnvironmentVariable("BRIZZOLAN_SOURCE_DIR") + "/tests/pictures/" + file, {800, 800},
            true);
        QVERIFY2(chosen.isValid(), qPrintable(chosen.refusal));
        const int uploadsBefore = m_stack->stats().value("moderate.php").toInt();
        // Hands pixels and JPEG to the picker in place of a user's choice; this must come before
        // saveChosen().
        services.imagePicker.choose(chosen.pixels, chosen.jpeg);
        picture.saveChosen();
        QTRY_COMPARE_WITH_TIMEOUT(picture.confirmState(), ProfilePicture::ConfirmState::Closed,
                                  20000);

        QCOMPARE(main.picUploaded, accepted);
        QCOMPARE(picture.buttonsShown(), !accepted);
        if (!accepted) {
            QCOMPARE(services.toast.shown, QStringList{main.text("invalidPic")});
            QCOMPARE(main.myNCObject.myPicURL, guestPic);
            // An equal count shows that the picture was refused in the app, before any upload.
            QCOMPARE(m_stack->stats().value("moderate.php").toInt(), uploadsBefore);
            return;
        }
        QCOMPARE(services.toast.shown,
                 (QStringList{main.text("checkingImage"), main.text("picSaved")}));
        const QUrl stored(*main.myNCObject.myPicURL);
        QCOMPARE(picture.picture(), stored);
        QVERIFY(stored.toString().startsWith(m_stack->webUrl().toString() + "pics/"));
        // The path starts with a slash that get() is not given here: "/pics/x.jpg" becomes
        // "pics/x.jpg".
        const DevStack::Reply served = m_stack->get(stored.path().mid(1));
        QCOMPARE(served.status, 200);
        QCOMPARE(served.body, chosen.jpeg);
    }
};

QTEST_MAIN(TestPictureUpload)
#include "tst_picture_upload.moc"
