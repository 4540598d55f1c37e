#include "AppStart.h"
#include "QmlMessagesFail.h"
#include "QmlWindow.h"
#include "SceneItems.h"
#include "ScriptedWebHost.h"
#include "TestServices.h"

#include <QBuffer>
#include <QImageWriter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {
const QString guestPic = QStringLiteral("http://127.0.0.1:9/pics/guest.png");

// The picture block in a window, for a signed-in user.
struct PictureWindow {
    // The order of these members matters: they are destroyed from the last to the first, so the
    // window goes before the app objects it shows, and the services outlast Main, which was built
    // with them.
    TestServices services{QStringLiteral("ui-device")};
    std::unique_ptr<Main> main;
    std::unique_ptr<AppStart> start;
    std::unique_ptr<QmlWindow> ui;

    bool open(const QString& myPicURL = guestPic, bool picUploaded = false) {
        AppSettings settings = services.settings({});
        settings.guestPicUrl = guestPic;
        main = std::make_unique<Main>(settings, services.services());
        start = std::make_unique<AppStart>(*main);
        // The language texts must be loaded before the block is created, and the tests compare
        // notices with them. On a timeout open() returns false and ui stays null, so shown() and
        // click() may be used only after it succeeded.
        if (!QTest::qWaitFor([this] { return main->langLoaded; })) {
            return false;
        }
        main->authUser = true;
        main->myNCObject.myPicURL = myPicURL;
        main->picUploaded = picUploaded;
        // The account fields and the instance are in place before the QML is loaded, so the block
        // starts out in the state under test and does not change into it.
        Main::setInstance(main.get());
        ui = std::make_unique<QmlWindow>("Window { width: 400; height: 600; visible: true\n"
                                         "  ProfilePictureBlock { x: 50; y: 20 } }");
        return ui->window && QTest::qWaitForWindowExposed(ui->window);
    }
    QQuickItem* shown(const QString& name) const {
        return findShown(ui->window->contentItem(), "objectName", name);
    }
    bool click(const QString& name) const {
        QQuickItem* item = shown(name);
        // A missing item gives false and no click, so a QVERIFY around the call reports it.
        if (item) {
            clickCentre(ui->window, item);
        }
        return item;
    }
};

QByteArray jpegOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    return bytes;
}
} // namespace

class TestPictureUi : public QObject {
    Q_OBJECT

private slots:
    void chooseConfirmAndCheck() {
        PictureWindow w;
        QVERIFY(w.open());
        QVERIFY(w.click("galleryButton"));
        // The click only records a request; no picture exists until choose() is called, so the
        // confirm view must still be hidden.
        QCOMPARE(w.services.imagePicker.requests.size(), 1);
        QVERIFY(!w.shown("pictureConfirm"));

        QImage chosen(400, 400, QImage::Format_RGB32);
        chosen.fill(Qt::darkMagenta);
        w.services.imagePicker.choose(chosen, jpegOf(chosen));
        QTRY_VERIFY(w.shown("pictureSave"));
        QVERIFY(w.shown("pictureCancel"));
        QVERIFY(!w.shown("pictureChecking"));

        QVERIFY(w.click("pictureSave"));
        QTRY_VERIFY(w.shown("pictureChecking"));
        QVERIFY(!w.shown("pictureSave"));
        QVERIFY(!w.shown("pictureCancel"));
        // Saving has to pass the face check first. The detector stays silent until answer() below,
        // which keeps the checking state visible for these lines.
        QCOMPARE(w.services.faceDetector.requests.size(), 1);

        // An empty answer means that no face was found: the picture is dropped, the confirm view
        // closes and the one notice shown is invalidPic.
        w.services.faceDetector.answer({});
        QTRY_VERIFY(!w.shown("pictureChecking"));
        QVERIFY(!w.shown("pictureConfirm"));
        QCOMPARE(w.services.toast.shown, QStringList{w.main->text("invalidPic")});
    }

    void buttonsOnlyUntilUploaded_data() {
        QTest::addColumn<bool>("picUploaded");
        QTest::newRow("no picture yet") << false;
        QTest::newRow("picture accepted in this run") << true;
    }
    void buttonsOnlyUntilUploaded() {
        QFETCH(bool, picUploaded);
        PictureWindow w;
        QVERIFY(w.open(guestPic, picUploaded));
        // The picture has to show in both rows, which proves that missing buttons are not due to a
        // missing block.
        QVERIFY(w.shown("profilePictureImage"));
        // shown() returns a pointer; the cast to bool gives both sides of the comparison the same
        // type.
        QCOMPARE(bool(w.shown("galleryButton")), !picUploaded);
        QCOMPARE(bool(w.shown("cameraButton")), !picUploaded);
    }

    // The host answers the picture's address with something that is not a
    // picture: the guest picture shows.
    void addressThatIsNoPicture() {
        ScriptedWebHost host;
        QVERIFY(host.listen());
        // The status is 200, so the download itself succeeds and the failure comes from decoding
        // the bytes.
        host.script("pics/ann.jpg", {200, "<html>not here</html>"});
        const QString address = host.url().resolved(QUrl("pics/ann.jpg")).toString();
        // Announced before the window opens, since the block may start loading the address as soon
        // as it is created.
        QmlMessagesFail::expect("Error decoding: " + address);
        PictureWindow w;
        QVERIFY(w.open(address));
        QQuickItem* image = w.ui->named("profilePictureImage");
        QVERIFY(image);
        QTRY_COMPARE(image->property("source").toUrl(), QUrl("qrc:/assets/images/guest.png"));
        // 1 is Image.Ready, so the guest picture has really loaded and is not merely set as the
        // source.
        QTRY_COMPARE(image->property("status").toInt(), 1);
    }
};

QTEST_MAIN(TestPictureUi)
#include "tst_picture_ui.moc"
