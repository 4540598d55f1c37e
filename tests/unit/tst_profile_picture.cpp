/*
 * Takes ProfilePicture through a change of picture: picker or camera, confirm pop-up, face check,
 * upload to moderate.php and the report to updateuser.php. PictureRig gives each test its own
 * Main, scripted services and a local web host, and its open() must succeed before the rest is
 * used. A test sets up how a service or script will answer, triggers the step, then reads the
 * confirm state, the toasts and the requests the host recorded. Requests arrive through the event
 * loop, so expected ones are awaited and unwanted ones are given 100 ms to show up.
 */
#include "ProfilePicture.h"

#include "AppStart.h"
#include "AssetPath.h"
#include "FormAnswer.h"
#include "ScriptedWebHost.h"
#include "support/TestServices.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTest>

// The macro specialises a Qt template, so it has to stand outside the unnamed namespace below.
Q_DECLARE_METATYPE(ScriptedImagePicker::Source)

namespace {
using State = ProfilePicture::ConfirmState;
// Serves both as the configured guest address and as the user's first myPicURL. A user whose
// address equals the configured one is shown the local guest picture.
const QString guestPic = QStringLiteral("http://127.0.0.1:9/pics/guest.png");

QByteArray jpegOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    return bytes;
}

// A signed-in user on the settings screen, with the picture block built.
struct PictureRig {
    // Members are destroyed in reverse order, so `picture` goes before the AppStart and Main it
    // works with, and the services outlast them all.
    TestServices services{QStringLiteral("device-1")};
    ScriptedWebHost host;
    std::unique_ptr<Main> main;
    std::unique_ptr<AppStart> start;
    ProfilePicture picture;
    QImage pixels{64, 64, QImage::Format_RGB32};
    QByteArray jpeg;

    bool open(bool signedIn = true) {
        // The guest address has to be in the settings before Main is constructed from them.
        AppSettings settings = services.settings({});
        settings.guestPicUrl = guestPic;
        main = std::make_unique<Main>(settings, services.services());
        start = std::make_unique<AppStart>(*main);
        // The language texts arrive through the event loop, and tests compare toasts with
        // main->text(), so nothing may go on before they are loaded. The host has to listen before
        // its url() is used for the addresses below.
        if (!QTest::qWaitFor([this] { return main->langLoaded; }) || !host.listen()) {
            return false;
        }
        main->authUser = signedIn;
        main->myNCObject.UserName = QStringLiteral("@Ann");
        main->myNCObject.myPicURL = guestPic;
        main->myNCObject.likes = 3;
        // moderatePHP names the script itself, while regPHP holds the host's base address, under
        // which updateuser.php is later requested.
        main->moderatePHP = host.url().resolved(QUrl("moderate.php")).toString();
        main->regPHP = host.url().toString();
        // Main is handed over only after its user and addresses are filled in, so initialize()
        // cannot meet half-set values.
        picture.setMain(main.get());
        picture.initialize();
        pixels.fill(Qt::darkYellow);
        jpeg = jpegOf(pixels);
        return true;
    }

    QString text(const char* key) const { return main->text(key); }
    const QStringList& toasts() const { return services.toast.shown; }

    // A picture chosen and saved in the pop-up.
    void chooseAndSave() {
        // The picker answers here without openGallery() having been called; the picture still
        // arrives because `picture` listens from initialize() until stopListening().
        services.imagePicker.choose(pixels, jpeg);
        picture.saveChosen();
    }
    bool requested(const QString& path) const {
        // Looks only at the requests received so far and does not wait, so a test that expects one
        // has to poll it with QTRY_VERIFY.
        return std::any_of(host.requests.cbegin(), host.requests.cend(),
                           [&](const ScriptedWebHost::Request& r) { return r.path == path; });
    }
};
} // namespace

class TestProfilePicture : public QObject {
    Q_OBJECT

private slots:
    void guestIsToldToSignIn_data() {
        QTest::addColumn<bool>("camera");
        QTest::newRow("gallery") << false;
        QTest::newRow("camera") << true;
    }
    void guestIsToldToSignIn() {
        QFETCH(bool, camera);
        PictureRig rig;
        QVERIFY(rig.open(false));
        // With the permission already granted, only the sign-in check can stop the camera. The
        // zero requests below show that a guest is turned away before any permission is asked for.
        rig.services.cameraPermission.currentStatus = CameraPermission::granted;
        camera ? rig.picture.openCamera() : rig.picture.openGallery();
        QVERIFY(rig.main->alerts()->isShowing());
        QCOMPARE(rig.main->alerts()->message(), rig.text("loginFirst"));
        QVERIFY(rig.services.imagePicker.requests.isEmpty());
        QCOMPARE(rig.services.cameraPermission.requests, 0);
    }

    void pickerAskedFor800Square() {
        PictureRig rig;
        QVERIFY(rig.open());
        rig.picture.openGallery();
        QCOMPARE(rig.services.imagePicker.requests.size(), 1);
        const auto request = rig.services.imagePicker.requests.first();
        QCOMPARE(request.source, ScriptedImagePicker::Source::Gallery);
        QCOMPARE(request.size, QSize(800, 800));
        QVERIFY(request.keepAspectRatio);
        QVERIFY(!rig.main->alerts()->isShowing());
    }

    void firstCameraTapOnlyAsksPermission() {
        PictureRig rig;
        QVERIFY(rig.open());
        rig.picture.openCamera();
        QCOMPARE(rig.services.cameraPermission.requests, 1);
        QVERIFY(rig.services.imagePicker.requests.isEmpty());
        // The answer alone must not open the camera; it takes a second tap, which then goes
        // straight to the picker without asking again.
        rig.services.cameraPermission.answer(CameraPermission::granted);
        QVERIFY(rig.services.imagePicker.requests.isEmpty());

        rig.picture.openCamera();
        QCOMPARE(rig.services.cameraPermission.requests, 1);
        QCOMPARE(rig.services.imagePicker.requests.size(), 1);
        QCOMPARE(rig.services.imagePicker.requests.first().source,
                 ScriptedImagePicker::Source::Camera);
    }

    void shownPicture_data() {
        QTest::addColumn<QString>("myPicURL");
        QTest::addColumn<bool>("loadFails");
        QTest::addColumn<QUrl>("shown");
        const QUrl guest = AssetPath::url("assets/images/guest.png");
        const QString own = "http://127.0.0.1:9/pics/ann.jpg";
        QTest::newRow("guest address: local picture") << guestPic << false << guest;
        QTest::newRow("own picture") << own << false << QUrl(own);
        QTest::newRow("own picture that does not load") << own << true << guest;
    }
    void shownPicture() {
        QFETCH(QString, myPicURL);
        QFETCH(bool, loadFails);
        QFETCH(QUrl, shown);
        PictureRig rig;
        QVERIFY(rig.open());
        rig.main->myNCObject.myPicURL = myPicURL;
        if (loadFails) {
            // A failed load falls back to the same local picture that a guest address gets.
            rig.picture.pictureLoadFailed();
        }
        QCOMPARE(rig.picture.picture(), shown);
    }

    void confirmPopup() {
        PictureRig rig;
        QVERIFY(rig.open());
        QCOMPARE(rig.picture.confirmState(), State::Closed);
        rig.services.imagePicker.choose(rig.pixels, rig.jpeg);
        QCOMPARE(rig.picture.confirmState(), State::Open);
        // The pop-up gets the picture as a data URL made from memory, so showing it needs neither
        // a file nor a request.
        QVERIFY(rig.picture.chosenPicture().toString().startsWith("data:image/jpeg;base64,"));
        rig.picture.cancelChosen();
        QCOMPARE(rig.picture.confirmState(), State::Closed);
        // Cancelling must end the attempt silently, with no face check and no toast.
        QVERIFY(rig.services.faceDetector.requests.isEmpty());
        QVERIFY(rig.toasts().isEmpty());

        rig.chooseAndSave();
        QCOMPARE(rig.picture.confirmState(), State::Checking);
        // A second choice while checking changes nothing.
        rig.services.imagePicker.choose(QImage(8, 8, QImage::Format_RGB32), "other");
        rig.picture.saveChosen();
        // Still one request, so the second saveChosen() did not start another check.
        QCOMPARE(rig.services.faceDetector.requests.size(), 1);
        const FaceCheckOptions options = rig.services.faceDetector.requests.first().options;
        QCOMPARE(options.accuracy, FaceCheckOptions::Accuracy::Low);
        QVERIFY(options.mostProminentFaceOnly);
        QVERIFY(!options.openEyeDetection && !options.smileDetection);
        // The pixels under check are the 64 by 64 ones chosen first; the 8 by 8 picture has not
        // replaced them.
        QCOMPARE(rig.services.faceDetector.requests.first().pixels, rig.pixels);
    }

    void pickerRefusal() {
        PictureRig rig;
        QVERIFY(rig.open());
        rig.services.imagePicker.refuse("not a picture");
        QCOMPARE(rig.toasts(), QStringList{rig.text("invalidPic")});
        // longOnes holds one flag for each toast, in the order they were shown.
        QCOMPARE(rig.services.toast.longOnes, QList<bool>{true});
        QCOMPARE(rig.picture.confirmState(), State::Closed);
    }

    void notListeningAfterStop() {
        PictureRig rig;
        QVERIFY(rig.open());
        rig.picture.stopListening();
        rig.services.imagePicker.choose(rig.pixels, rig.jpeg);
        QCOMPARE(rig.picture.confirmState(), State::Closed);
    }

    void faceCheck_data() {
        QTest::addColumn<bool>("operational");
        QTest::addColumn<int>("faces");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("uploads");
        QTest::addColumn<QString>("toastKey");
        QTest::addColumn<bool>("longToast");
        QTest::newRow("one face") << true << 1 << "" << true << "checkingImage" << false;
        QTest::newRow("no face") << true << 0 << "" << false << "invalidPic" << true;
        // The face list is empty here too, but the error takes precedence: the user is told to try
        // later, not that the picture is invalid.
        QTest::newRow("detector error")
            << true << 0 << "broken" << false << "imageErrorTryLater" << false;
        // Where no detector works the check is skipped and the picture goes straight to the
        // upload.
        QTest::newRow("no detector") << false << 0 << "" << true << "checkingImage" << false;
    }
    void faceCheck() {
        QFETCH(bool, operational);
        QFETCH(int, faces);
        QFETCH(QString, error);
        QFETCH(bool, uploads);
        QFETCH(QString, toastKey);
        QFETCH(bool, longToast);
        PictureRig rig;
        QVERIFY(rig.open());
        // Holding the answer keeps the accepted rows in Checking while they are compared; a reply
        // would close the pop-up and add a second toast.
        rig.host.hold("moderate.php");
        rig.services.faceDetector.operational = operational;
        rig.chooseAndSave();
        if (operational) {
            QCOMPARE(rig.services.faceDetector.requests.size(), 1);
            // The list repeats one rectangle `faces` times, so 0 gives an empty list.
            rig.services.faceDetector.answer({QList<QRect>(faces, QRect(1, 1, 20, 20)), error});
        } else {
            QVERIFY(rig.services.faceDetector.requests.isEmpty());
        }
        QCOMPARE(rig.toasts(), QStringList{rig.text(toastKey.toLatin1())});
        QCOMPARE(rig.services.toast.longOnes, QList<bool>{longToast});
        QCOMPARE(rig.picture.confirmState(), uploads ? State::Checking : State::Closed);
        if (uploads) {
            QTRY_VERIFY(rig.requested("moderate.php"));
        } else {
            // There is no event to wait for when nothing should be sent, so the event loop runs
            // for a while in which a stray upload would reach the host.
            QTest::qWait(100);
            QVERIFY(rig.host.requests.isEmpty());
        }
    }

    void uploadAnswer_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Empty when the picture is not accepted.
        QTest::addColumn<QString>("pictureUrl");
        QTest::addColumn<QString>("toastKey");

        const QByteArray place = "&base=127.0.0.1:8480/pics&filename=u_7f3a.jpg";
        const QString url = "http://127.0.0.1:8480/pics/u_7f3a.jpg";
        QTest::newRow("1") << 200 << "validpic=1" + place << url << "picSaved";
        // validpic is judged by its numeric value, so 1.0 passes just like 1, while other text
        // does not.
        QTest::newRow("\"1\" as a number") << 200 << "validpic=1.0" + place << url << "picSaved";
        QTest::newRow("0") << 200 << "validpic=0" + place << ""
                           << "invalidPic";
        QTest::newRow("other text") << 200 << "validpic=yes" + place << ""
                                    << "invalidPic";
        // Acceptance alone is not enough: without a file name there is no address to store, so the
        // answer counts as a refusal.
        QTest::newRow("accepted without a file name")
            << 200 << QByteArray("validpic=1&base=127.0.0.1:8480/pics") << ""
            << "invalidPic";
        QTest::newRow("garbage") << 200 << QByteArray("<html>Fatal error</html>") << ""
                                 << "invalidPic";
        QTest::newRow("empty") << 200 << QByteArray() << ""
                               << "invalidPic";
        // The status outranks the body: the same text that is accepted with 200 is a server
        // failure with 500.
        QTest::newRow("server error") << 500 << QByteArray("validpic=1" + place) << ""
                                      << "imageErrorTryLater";
        // Status 0 is this table's mark for "no answer"; the test then sends the upload to port 9
        // instead of to the host.
        QTest::newRow("transport failure") << 0 << QByteArray() << ""
                                           << "imageErrorTryLater";
    }
    void uploadAnswer() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, pictureUrl);
        QFETCH(QString, toastKey);
        PictureRig rig;
        QVERIFY(rig.open());
        // With the detector off, saving leads straight to the upload and no face answer has to be
        // given.
        rig.services.faceDetector.operational = false;
        if (status == 0) {
            rig.main->moderatePHP = "http://127.0.0.1:9/moderate.php";
        }
        // Both answers must be in place before the picture is saved, since the upload starts from
        // there.
        rig.host.script("moderate.php", {status, body});
        rig.host.script("updateuser.php", {200, "ok"});
        rig.chooseAndSave();
        // The first toast announces the check and the second its outcome, so two toasts mean the
        // upload has been dealt with.
        QTRY_COMPARE(rig.toasts().size(), 2);
        QCOMPARE(rig.toasts(),
                 (QStringList{rig.text("checkingImage"), rig.text(toastKey.toLatin1())}));
        const bool accepted = !pictureUrl.isEmpty();
        // Only success gets a short second toast. A failed upload shows imageErrorTryLater as a
        // long one, whereas a detector error in faceCheck shows the same text as a short one.
        QCOMPARE(rig.services.toast.longOnes, (QList<bool>{false, !accepted}));
        QCOMPARE(rig.picture.confirmState(), State::Closed);
        // After a transport failure the host has recorded nothing, and first() on an empty list is
        // not allowed.
        if (status != 0) {
            const ScriptedWebHost::Request upload = rig.host.requests.first();
            QCOMPARE(upload.method, "POST");
            QCOMPARE(upload.contentType, "application/octet-stream");
            // The picker's JPEG is sent as the plain request body, byte for byte, without a form
            // around it or a second encoding.
            QCOMPARE(upload.body, rig.jpeg);
        }
        QCOMPARE(rig.main->picUploaded, accepted);
        // Once a picture is accepted the buttons for choosing one are gone; after a refusal they
        // stay so the user can try again.
        QCOMPARE(rig.picture.buttonsShown(), !accepted);
        QCOMPARE(rig.main->myNCObject.myPicURL, accepted ? pictureUrl : guestPic);
        if (!accepted) {
            // A refused picture must not be reported, and a late request needs time to arrive
            // before its absence means anything.
            QTest::qWait(100);
            QVERIFY(!rig.requested("updateuser.php"));
            return;
        }
        QCOMPARE(rig.picture.picture(), QUrl(pictureUrl));
        // The report is a second request of its own, so it is awaited separately; after that it is
        // the last one recorded.
        QTRY_VERIFY(rig.requested("updateuser.php"));
        const ScriptedWebHost::Request update = rig.host.requests.last();
        // The three fields come from the rig's user: the name and the 3 likes set in open(), with
        // the new address in place of the guest one.
        QCOMPARE(decodeFormAnswer(update.body),
                 (FormVariables{
                     {"user_name", "@Ann"}, {"user_picurl", pictureUrl}, {"user_likes", "3"}}));
        // The address lives in the connect record only, never in the profile.
        QFile stored(rig.services.profiles.filePath());
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QVERIFY(!stored.readAll().contains("u_7f3a"));
    }
};

QTEST_MAIN(TestProfilePicture)
#include "tst_profile_picture.moc"
