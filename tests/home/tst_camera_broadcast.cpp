// The own broadcast's rules on test doubles of the publisher and the
// permission, with the chat connection on a recording server where the
// notice to the room is what is tested.
#include "CameraBroadcast.h"
#include "ChatConnection.h"
#include "ChatWire.h"
#include "Main.h"
#include "RecordingRtmpServer.h"
#include "RemoteClient.h"
#include "TestServices.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <memory>

namespace {
// One home screen's broadcast, with its doubles.
struct CameraRig {
    // The order of the members matters: each is built from those above it and destroyed before
    // them. The camera holds plain pointers to main, the connection, the publisher and the
    // permission, so all of these must outlive it.
    TestServices services{QStringLiteral("dev-cam")};
    std::unique_ptr<Main> main;
    rtmp::RemoteClient client;
    std::unique_ptr<ChatConnection> connection;
    RecordingCameraPublisher publisher;
    std::unique_ptr<CameraBroadcast> camera;
    std::unique_ptr<QSignalSpy> chatTab;
    std::unique_ptr<QSignalSpy> chatView;

    CameraRig() {
        main = std::make_unique<Main>(services.settings(QUrl()), services.services());
        // The name holds a space and address characters on purpose; publishingStart checks which
        // of them reach the stream name changed.
        main->myNCObject.UserName = QStringLiteral("Eva #1/?");
        main->myNCObject.myDeviceID = QStringLiteral("dev-cam");
        main->streamURL = QStringLiteral("rtmp://media.example/live/");
        // With the permission already granted a tap reaches the publisher at once; permissionStep
        // sets "prompt" to test the way through a request.
        services.cameraPermission.currentStatus = QStringLiteral("granted");
        connection = std::make_unique<ChatConnection>(main.get(), &client);
        newScreen();
    }

    // The broadcast of a new home screen in the same run.
    void newScreen() {
        // Only the broadcast and its spies are replaced. Main with its agreeCam and the publisher
        // with its recorded calls live on, as they would across home screens of one run. The spies
        // are made anew because they listen to one particular object.
        camera = std::make_unique<CameraBroadcast>(main.get(), connection.get(), &publisher,
                                                   &services.cameraPermission);
        chatTab = std::make_unique<QSignalSpy>(camera.get(), &CameraBroadcast::chatTabWanted);
        chatView = std::make_unique<QSignalSpy>(camera.get(), &CameraBroadcast::chatViewWanted);
    }

    // Brings the rig to the sending state through the same tap a user makes. It needs a rig that
    // is neither flagged nor sending: a flagged one gets the toast instead of a start, and one
    // that sends switches its camera.
    void startPublishing() {
        const bool agreed = main->agreeCam;
        main->agreeCam = true;
        camera->cameraTab();
        // The agreement is lent for this one tap only, so a test still sees the agreeCam it had
        // set, or the untouched default.
        main->agreeCam = agreed;
        // Counts of publisher calls and chat tab signals start from zero after this helper. The
        // publisher's starts and parameters lists are kept, and tests read the start made here
        // from them.
        publisher.calls.clear();
        chatTab->clear();
    }
};
} // namespace

// Every test that needs a broadcast builds its own CameraRig, so no state passes between tests or
// data rows. Taps and statuses go in through the camera and the doubles, and the results are read
// from the publisher's records, the toast list and the signal spies.
class TestCameraBroadcast : public QObject {
    Q_OBJECT

private slots:
    // The rows fix the order in which a tap is decided. A flagged user outside a call gets the
    // toast, even while sending; then a running broadcast switches cameras; then a call or an
    // earlier agreement starts the publisher; what is left shows the warning. Only the warning
    // leaves the chat tab unasked for, as the user still has to answer it.
    void cameraTab_data() {
        QTest::addColumn<bool>("sending");
        QTest::addColumn<bool>("flagged");
        QTest::addColumn<bool>("activeCall");
        QTest::addColumn<bool>("agreed");
        QTest::addColumn<bool>("toast");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<int>("starts");
        QTest::addColumn<int>("switches");
        QTest::addColumn<int>("chatTabs");

        // sending flagged call agreed | toast warning starts switches chatTabs
        QTest::newRow("flagged") << false << true << false << true << true << false << 0 << 0 << 1;
        QTest::newRow("flagged while sending")
            << true << true << false << true << true << false << 0 << 0 << 1;
        // A call sets aside both the flag and the warning, so this row starts although the user is
        // flagged and has not agreed.
        QTest::newRow("flagged in a call, no warning")
            << false << true << true << false << false << false << 1 << 0 << 1;
        QTest::newRow("call, warning not accepted")
            << false << false << true << false << false << false << 1 << 0 << 1;
        QTest::newRow("warning accepted")
            << false << false << false << true << false << false << 1 << 0 << 1;
        QTest::newRow("first time in the run")
            << false << false << false << false << false << true << 0 << 0 << 0;
        // The agreement is missing here and still no warning shows, because a broadcast that
        // already runs is looked at first.
        QTest::newRow("sending: other camera")
            << true << false << false << false << false << false << 0 << 1 << 1;
        QTest::newRow("sending in a call: other camera")
            << true << false << true << true << false << false << 0 << 1 << 1;
    }
    void cameraTab() {
        QFETCH(bool, sending);
        QFETCH(bool, flagged);
        QFETCH(bool, activeCall);
        QFETCH(bool, agreed);
        CameraRig rig;
        // Must come before the flag is set, since the helper's own tap would otherwise be refused
        // and nothing would be sending.
        if (sending) {
            rig.startPublishing();
        }
        rig.main->isFlagged = flagged;
        rig.main->activeCall = activeCall;
        rig.main->agreeCam = agreed;

        rig.camera->cameraTab();
        QFETCH(bool, toast);
        QCOMPARE(rig.services.toast.shown,
                 toast ? QStringList{"Can't use the camera, try later"} : QStringList{});
        QTEST(rig.camera->warningShown(), "warning");
        QTEST(rig.publisher.count("start"), "starts");
        QTEST(rig.publisher.count("switchCamera"), "switches");
        // QTEST needs the type of the value to match its column, and the size of a spy is a
        // qsizetype, hence the cast to int.
        QTEST(int(rig.chatTab->size()), "chatTabs");
        QCOMPARE(rig.publisher.count("stop"), 0);
        // A broadcast that was running goes on in each row, also when the flag refuses the tap;
        // otherwise sending follows from exactly one start.
        QCOMPARE(rig.camera->sendingCam(), sending || rig.publisher.count("start") == 1);
    }

    void warningOncePerRun() {
        CameraRig rig;
        rig.camera->cameraTab();
        QVERIFY(rig.camera->warningShown());
        // Declining leads back to the chat tab and leaves agreeCam false, which is why the next
        // tap asks again.
        rig.camera->declineWarning();
        QVERIFY(!rig.camera->warningShown());
        QCOMPARE(rig.chatTab->size(), 1);
        QVERIFY(!rig.main->agreeCam);

        rig.camera->cameraTab();
        QVERIFY(rig.camera->warningShown());
        // Accepting starts the publisher by itself, without a second tap.
        rig.camera->acceptWarning();
        QVERIFY(rig.main->agreeCam);
        QCOMPARE(rig.publisher.count("start"), 1);
        rig.camera->stopCamera();

        // The next home screen of the run goes straight to the camera.
        rig.newScreen();
        rig.camera->cameraTab();
        QVERIFY(!rig.camera->warningShown());
        // The publisher is shared by both screens and its calls were not cleared, so this is one
        // start from each screen.
        QCOMPARE(rig.publisher.count("start"), 2);
    }

    void permissionStep_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("starts");
        QTest::newRow("granted") << "granted" << 1;
        QTest::newRow("denied") << "denied" << 0;
    }
    void permissionStep() {
        QFETCH(QString, answer);
        QFETCH(int, starts);
        CameraRig rig;
        // Set before the tap, which reads the status: "prompt" makes it send a request and hold
        // the start back until the answer comes.
        rig.services.cameraPermission.currentStatus = QStringLiteral("prompt");
        rig.main->agreeCam = true;
        rig.camera->cameraTab();
        QCOMPARE(rig.services.cameraPermission.requests, 1);
        QCOMPARE(rig.publisher.count("start"), 0);

        rig.services.cameraPermission.answer(answer);
        QCOMPARE(rig.publisher.count("start"), starts);
        QCOMPARE(rig.camera->sendingCam(), starts == 1);
        // A refusal shows the chat again and leaves the tab as it is.
        QCOMPARE(rig.chatView->size(), 1 - starts);
        // The two signals exclude each other: "granted" gives no chat view and one chat tab,
        // "denied" one chat view and no chat tab.
        QCOMPARE(rig.chatTab->size(), starts);

        // An answer to someone else's request starts nothing.
        rig.camera->stopIfSending();
        // In the granted row the broadcast has just been stopped, so a further start could only
        // come from listening on after the first answer.
        rig.services.cameraPermission.answer("granted");
        QCOMPARE(rig.publisher.count("start"), starts);
    }

    void publishingStart_data() {
        QTest::addColumn<bool>("activeCall");
        QTest::addColumn<QString>("streamName");
        // Of the special characters only the question mark is escaped; the space, the "#" and the
        // "/" stay as they are.
        QTest::newRow("public room: user name, its \"?\" escaped") << false << "Eva #1/%3F";
        QTest::newRow("private call: device id") << true << "dev-cam";
    }
    void publishingStart() {
        QFETCH(bool, activeCall);
        CameraRig rig;
        rig.main->camQ = 50000;
        rig.main->camFPS = 20;
        rig.main->activeCall = activeCall;
        rig.startPublishing();
        QCOMPARE(rig.publisher.adaptiveStreaming, QList<bool>{false});
        QCOMPARE(rig.publisher.parameters.size(), 1);
        // Of these figures only 50000 and 20 come from the values set above, camQ as the bit rate
        // and camFPS as the frame rate.
        const PublisherParameters expected{640, 480, 50000, 20, 22050, 22000};
        QCOMPARE(rig.publisher.parameters.first(), expected);
        QCOMPARE(rig.publisher.starts.size(), 1);
        // The address comes from the configuration; the name is passed apart.
        QCOMPARE(rig.publisher.starts.first().serverUrl, QString("rtmp://media.example/live/"));
        QTEST(rig.publisher.starts.first().streamName, "streamName");
        // The box starts at (195, 271). At scale 1 the preview lies 100 below its top, at 371,
        // with the 180 by 135 size of the first scale band.
        QCOMPARE(rig.publisher.starts.first().previewRect, QRect(195, 371, 180, 135));
        QVERIFY(rig.camera->boxShown());
        QCOMPARE(rig.camera->boxPosition(), QPointF(195, 271));
    }

    // The configuration holds doubles while the publisher takes ints. Converting NaN or a value
    // beyond int is undefined in C++, so these must be caught before the cast: NaN and negatives
    // become 0, and too large values the largest int.
    void ratesFromTheConfiguration_data() {
        QTest::addColumn<double>("configured");
        QTest::addColumn<int>("rate");
        const double notANumber = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("whole") << 34000.0 << 34000;
        QTest::newRow("fraction cut") << 15.9 << 15;
        QTest::newRow("no number") << notANumber << 0;
        QTest::newRow("below zero") << -20.0 << 0;
        QTest::newRow("beyond int") << 1e12 << std::numeric_limits<int>::max();
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity()
                                  << std::numeric_limits<int>::max();
    }
    void ratesFromTheConfiguration() {
        QFETCH(double, configured);
        QFETCH(int, rate);
        CameraRig rig;
        // One value feeds both settings, so each row checks the two conversions at once.
        rig.main->camQ = configured;
        rig.main->camFPS = configured;
        rig.startPublishing();
        QCOMPARE(rig.publisher.parameters.size(), 1);
        QCOMPARE(rig.publisher.parameters.first().videoBitRate, rate);
        QCOMPARE(rig.publisher.parameters.first().frameRate, rate);
    }

    // A band includes its lower end: 1.99 still belongs to the first, while 2 opens the second.
    // From 4 upwards there is one band with no upper end.
    void scaleBands_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("rect");
        QTest::newRow("1") << 1.0 << 100 << QSize(121, 121) << QSize(180, 135);
        QTest::newRow("1.99") << 1.99 << 100 << QSize(121, 121) << QSize(180, 135);
        QTest::newRow("2") << 2.0 << 130 << QSize(140, 135) << QSize(280, 210);
        QTest::newRow("2.75") << 2.75 << 130 << QSize(140, 135) << QSize(280, 210);
        QTest::newRow("3") << 3.0 << 180 << QSize(127, 120) << QSize(380, 285);
        QTest::newRow("3.5") << 3.5 << 180 << QSize(127, 120) << QSize(380, 285);
        QTest::newRow("4") << 4.0 << 260 << QSize(120, 120) << QSize(480, 360);
        QTest::newRow("5") << 5.0 << 260 << QSize(120, 120) << QSize(480, 360);
    }
    void scaleBands() {
        QFETCH(double, scale);
        QFETCH(int, offset);
        QFETCH(QSize, box);
        QFETCH(QSize, rect);
        QCOMPARE(CameraBroadcast::scaleBand(scale),
                 (CameraBroadcast::ScaleBand{offset, box, rect}));
        // The position is multiplied by the exact scale, while the offset and size come whole from
        // the band. At 3.5 the corner is 682.5 and 948.5, rounded to 683 and 949; the offset of
        // 180 then gives y 1129, and the size is 380 by 285.
        QCOMPARE(
            CameraBroadcast::previewRect({195, 271}, scale),
            QRect(qRound(195 * scale), qRound(271 * scale) + offset, rect.width(), rect.height()));
    }

    // Every movement moves the box by its amount and the preview with it;
    // the box stays where its close button can be reached.
    void dragging() {
        CameraRig rig;
        rig.camera->setDisplayScale(2);
        // The area is in the same unscaled units as the box position, not in the preview's scaled
        // pixels.
        rig.camera->setAreaSize({540, 800});
        // Without a box on screen a drag is ignored: the publisher hears nothing, and the start
        // below still begins at (195, 271).
        rig.camera->dragBy(5, 5);
        QCOMPARE(rig.publisher.count("setPreviewPosition"), 0);

        rig.startPublishing();
        QCOMPARE(rig.publisher.starts.first().previewRect, QRect(390, 672, 280, 210));
        // The box goes to (205, 251), so the preview goes to x 205 * 2 = 410 and y 251 * 2 + 130 =
        // 632. The next drag gives x 202.5 * 2 = 405; halves are kept in the box position.
        rig.camera->dragBy(10, -20);
        rig.camera->dragBy(-2.5, 0);
        QCOMPARE(rig.camera->boxPosition(), QPointF(202.5, 251));
        QCOMPARE(rig.publisher.previewPositions,
                 (QList<QRect>{{410, 632, 280, 210}, {405, 632, 280, 210}}));
        // The box is 140 by 135 in this band, so its corner stops at 540 - 140 = 400 and 800 - 135
        // = 665. The preview is placed from the limited position: 800 and 665 * 2 + 130 = 1460.
        rig.camera->dragBy(1000, 1000);
        QCOMPARE(rig.camera->boxPosition(), QPointF(400, 665));
        QCOMPARE(rig.publisher.previewPositions.last(), QRect(800, 1460, 280, 210));
        // At the other end the corner stops at zero, and the preview keeps its offset of 130.
        rig.camera->dragBy(-2000, -2000);
        QCOMPARE(rig.camera->boxPosition(), QPointF(0, 0));
        QCOMPARE(rig.publisher.previewPositions.last(), QRect(0, 130, 280, 210));

        // A new start brings a new box at its place.
        rig.camera->stopCamera();
        rig.startPublishing();
        QCOMPARE(rig.camera->boxPosition(), QPointF(195, 271));
    }

    // Listened to from each start until it comes; the publisher's other
    // statuses change nothing.
    void closedStatusStops() {
        CameraRig rig;
        rig.startPublishing();
        rig.publisher.emitStatus("publishing");
        QVERIFY(rig.camera->sendingCam());
        rig.publisher.emitStatus("closed");
        QVERIFY(!rig.camera->sendingCam());
        QVERIFY(!rig.camera->boxShown());
        // The first "closed" ended the listening, so a repeated one must not stop the publisher
        // again.
        rig.publisher.emitStatus("closed");
        QCOMPARE(rig.publisher.count("stop"), 1);

        rig.startPublishing();
        rig.publisher.emitStatus("closed");
        QVERIFY(!rig.camera->sendingCam());
        // The helper cleared the recorded calls, so this one stop belongs to the second start and
        // shows that listening began anew.
        QCOMPARE(rig.publisher.count("stop"), 1);
    }

    // Only a publisher that closes before it ever published tells the user.
    void cannotStartToast_data() {
        // Both rows end in "closed", so that the only difference is whether "publishing" came
        // before it.
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<bool>("toast");
        QTest::newRow("closes while connecting") << QStringList{"connecting", "closed"} << true;
        QTest::newRow("closes after publishing")
            << QStringList{"connecting", "publishing", "closed"} << false;
    }
    void cannotStartToast() {
        QFETCH(QStringList, statuses);
        QFETCH(bool, toast);
        CameraRig rig;
        rig.startPublishing();
        for (const QString& status : statuses) {
            rig.publisher.emitStatus(status);
        }
        QCOMPARE(rig.services.toast.shown,
                 toast ? QStringList{CameraBroadcast::cannotStartText} : QStringList{});
        // The next start asks again.
        rig.services.toast.shown.clear();
        // The "closed" above has ended the broadcast, so this tap starts again instead of
        // switching cameras. In the second row it also shows that having published once is
        // forgotten with a new start.
        rig.startPublishing();
        rig.publisher.emitStatus("closed");
        QCOMPARE(rig.services.toast.shown, QStringList{CameraBroadcast::cannotStartText});
    }

    void ownLikes_data() {
        QTest::addColumn<bool>("authUser");
        QTest::newRow("account") << true;
        QTest::newRow("guest") << false;
    }
    void ownLikes() {
        QFETCH(bool, authUser);
        CameraRig rig;
        rig.main->authUser = authUser;
        rig.main->myNCObject.likes = 7;
        rig.startPublishing();
        QCOMPARE(rig.camera->likesShown(), authUser);
        // Empty for an account too, although there are 7 likes: the text is first filled when the
        // interval has passed.
        QCOMPARE(rig.camera->likesText(), QString());
        // Changed after the start, so the "8" expected below proves that the number is read when
        // the interval ends and not kept from the start.
        rig.main->myNCObject.likes = 8;
        if (authUser) {
            QTRY_COMPARE_WITH_TIMEOUT(rig.camera->likesText(), QString("8"),
                                      CameraBroadcast::likesIntervalMs + 1000);
        } else {
            // That nothing appears can only be told after a whole interval has passed, so the
            // guest row waits slightly longer than one.
            QTest::qWait(CameraBroadcast::likesIntervalMs + 200);
            QCOMPARE(rig.camera->likesText(), QString());
        }
    }

    // Once per start and once per stop made while the chat connection is
    // open; a stop after the connection closed tells nobody.
    void updateStatusOncePerStartAndStop() {
        RecordingRtmpServer server;
        CameraRig rig;
        rig.main->rtmpURL = server.url("chat/");
        rig.main->roomID = QStringLiteral("lobby");
        rig.connection->open();
        QTRY_VERIFY(rig.connection->connection()->isConnected());
        // Gathers the first argument of each status call in the order of arrival. It is read
        // afresh on each use, because calls reach the server only while the event loop runs.
        const auto updates = [&] {
            QList<rtmp::AmfValue> values;
            for (const auto& call : server.calls) {
                if (call.name == wire::toServer::updateStatus) {
                    values.append(call.arguments.value(0));
                }
            }
            return values;
        };

        rig.startPublishing();
        rig.camera->stopCamera();
        rig.startPublishing();
        rig.publisher.emitStatus("closed");
        // The "closed" status has already stopped this broadcast, so nothing is sent for this
        // call: two starts and two stops make exactly four values.
        rig.camera->stopIfSending();
        const QList<rtmp::AmfValue> expected{true, false, true, false};
        QTRY_COMPARE(updates(), expected);

        rig.startPublishing();
        QTRY_COMPARE(updates().size(), 5);
        rig.connection->leave();
        // The connection has to be seen closed before the stop, or the stop would still count as
        // made while it was open.
        QTRY_VERIFY(!rig.connection->connection()->isConnected());
        rig.camera->stopCamera();
        // Leaves time for a wrongly sent call to arrive; the fifth value is the start made before
        // leaving.
        QTest::qWait(200);
        QCOMPARE(updates().size(), 5);
        // The publisher is stopped all the same; only the notice to the room is left out.
        QCOMPARE(rig.publisher.count("stop"), 1);
    }
};

QTEST_MAIN(TestCameraBroadcast)
#include "tst_camera_broadcast.moc"
