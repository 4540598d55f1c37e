/*
 * Checks the user map from the location permission to pins, position and report. Once the
 * permission is granted, the screen asks the web for the other users and starts the GPS; the first
 * position moves the map, is kept in Main and, for a signed-in user, is posted to the server. The
 * rig answers permission, GPS and web on the test's word, so a test decides what comes first and
 * what never comes. Two tests work without the rig: one checks the pin order on parser and model,
 * the other the real QtGpsService on a recorded track.
 */
#include "UserMap.h"

#include "AppStart.h"
#include "FormAnswer.h"
#include "MapEntriesAnswer.h"
#include "ModelChecks.h"
#include "QtGpsService.h"
#include "ScriptedWebHost.h"
#include "support/TestServices.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// One place is given as numbers and the other as strings, and both must become pins.
const QByteArray twoUsers = R"({"FL":[
    {"id":"d1","username":"@Tom","latitude":52.5,"longitude":13.4,"picurl":"http://p/t.jpg","gender":"male"},
    {"id":"d2","username":"@Ann","latitude":"41.9","longitude":"12.5","picurl":"http://p/a.jpg","gender":"female"}]})";

// The user map of a device against a scripted web host, with the location
// permission and the GPS answered by the test.
struct MapRig {
    TestServices services{QStringLiteral("device-7")};
    ScriptedWebHost host;
    std::unique_ptr<Main> main;
    std::unique_ptr<AppStart> start;
    // Held by pointer so that it is built only after Main is ready and a test can destroy it
    // early, as when the user leaves the map.
    std::unique_ptr<UserMap> screen;
    std::unique_ptr<QSignalSpy> glides;

    // Gives false, with screen still null, when the language texts do not load in time or the host
    // cannot listen.
    bool open(bool signedIn = false) {
        main = std::make_unique<Main>(services.settings({}), services.services());
        start = std::make_unique<AppStart>(*main);
        if (!QTest::qWaitFor([this] { return main->langLoaded; }) || !host.listen()) {
            return false;
        }
        // Decides whether the first position is reported to addmap.php; the fields below are what
        // that report carries.
        main->authUser = signedIn;
        main->myNCObject.UserName = QStringLiteral("@Maria");
        main->myNCObject.myDeviceID = QStringLiteral("device-7");
        main->myNCObject.myPicURL = QStringLiteral("http://p/maria.jpg");
        main->myNCObject.myGender = QStringLiteral("female");
        main->userMapURL = host.url().resolved(QUrl("usermap.php")).toString();
        main->addMapURL = host.url().resolved(QUrl("addmap.php")).toString();
        screen = std::make_unique<UserMap>();
        // Attached before initialize(), so that no glide is missed.
        glides = std::make_unique<QSignalSpy>(screen.get(), &UserMap::glideRequested);
        screen->setMain(main.get());
        screen->initialize();
        return true;
    }
    // Built, with the permission already granted.
    bool openGranted(bool signedIn = false) {
        // Set before the screen is built, so that it finds the permission granted and does not ask
        // for it.
        services.locationPermission.currentStatus = LocationPermission::granted;
        // The && matters: the wait uses screen, which exists only if open() succeeded.
        return open(signedIn) && QTest::qWaitFor([this] { return screen->isMapShown(); });
    }
    // Counts rather than just finds, so that a report sent twice shows up.
    int requestsTo(const QString& path) const {
        return int(std::count_if(host.requests.cbegin(), host.requests.cend(),
                                 [&](const auto& r) { return r.path == path; }));
    }
    QStringList pins() { return roleTexts(*screen->markers(), MapPinModel::UsernameRole); }
    const QStringList& toasts() const { return services.toast.shown; }
};
} // namespace

class TestUserMap : public QObject {
    Q_OBJECT

private slots:
    // Female pins lie above male ones: they come later; pins of equal
    // gender by picture address, descending. A pin of neither gender has
    // no image.
    void pinsAreLaidFemaleAboveMale() {
        const auto entries = MapEntriesAnswer::parse(R"({"FL":[
            {"username":"m1","latitude":1,"longitude":1,"picurl":"a","gender":"male"},
            {"username":"f1","latitude":1,"longitude":1,"picurl":"a","gender":"female"},
            {"username":"x1","latitude":1,"longitude":1,"picurl":"z","gender":"other"},
            {"username":"m2","latitude":1,"longitude":1,"picurl":"b","gender":"male"},
            {"username":"f2","latitude":1,"longitude":1,"picurl":"c","gender":"female"}]})");
        QVERIFY(entries);
        MapPinModel model;
        ModelTester tester(&model);
        model.setEntries(MapEntriesAnswer::pinOrder(*entries));
        // The pin of neither gender comes first, then the males with picture b before a, then the
        // females with c before a. Later rows lie on top.
        QCOMPARE(roleTexts(model, MapPinModel::UsernameRole),
                 (QStringList{"x1", "m2", "m1", "f2", "f1"}));
        QVERIFY(model.index(0, 0).data(MapPinModel::PinImageRole).toString().isEmpty());
        QVERIFY(model.index(1, 0).data(MapPinModel::PinImageRole).toString().contains("pin_male"));
        QVERIFY(
            model.index(4, 0).data(MapPinModel::PinImageRole).toString().contains("pin_female"));
    }

    void answersShowWhatTheyCan_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("pins");
        QTest::addColumn<bool>("toast");
        // Valid JSON without a usable list counts as no users and stays silent; only an answer
        // that is not JSON at all raises the toast.
        QTest::newRow("no FL") << QByteArray(R"({"other":[]})") << QStringList{} << false;
        QTest::newRow("FL null") << QByteArray(R"({"FL":null})") << QStringList{} << false;
        QTest::newRow("FL not a list") << QByteArray(R"({"FL":"x"})") << QStringList{} << false;
        QTest::newRow("a list, not an object") << QByteArray("[1,2]") << QStringList{} << false;
        QTest::newRow("not JSON") << QByteArray("<html>502</html>") << QStringList{} << true;
        // A number written as text is accepted, as for "-33.9". Latitude 91 and longitude -181 are
        // out of range, while longitude 180 lies on the limit and is kept. The bare 7 is skipped
        // and the entry after it is still read.
        QTest::newRow("places missing, not numbers or out of range")
            << QByteArray(R"({"FL":[
                {"username":"ok","latitude":"-33.9","longitude":18.4,"gender":"male"},
                {"username":"noLat","longitude":18.4,"gender":"male"},
                {"username":"text","latitude":"north","longitude":18.4,"gender":"male"},
                {"username":"tooFar","latitude":91,"longitude":18.4,"gender":"male"},
                {"username":"lonOut","latitude":1,"longitude":-181,"gender":"male"},
                7,
                {"username":"edge","latitude":89.9,"longitude":180,"gender":"male"}]})")
            << QStringList{"ok", "edge"} << false;
    }
    void answersShowWhatTheyCan() {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, pins);
        QFETCH(bool, toast);
        MapRig rig;
        rig.host.script("usermap.php", {200, answer});
        QVERIFY(rig.openGranted());
        QVERIFY(rig.screen->isLoading());
        // The GPS is never answered in this test, so it is the answer with the users that ends the
        // spinner.
        QTRY_VERIFY(!rig.screen->isLoading());
        QCOMPARE(rig.pins(), pins);
        QCOMPARE(rig.toasts(),
                 toast ? QStringList{rig.main->text("errorLoadingUsers")} : QStringList{});
    }

    void aFailedRequestToastsAndThePositionIsStillTaken() {
        MapRig rig;
        rig.host.script("usermap.php", {500, "down"});
        QVERIFY(rig.openGranted());
        QTRY_COMPARE(rig.toasts(), QStringList{rig.main->text("errorLoadingUsers")});
        // The position was requested independently of the user list, so the failed request neither
        // cancels nor repeats it.
        QCOMPARE(rig.services.gps.positionRequests, 1);
        rig.services.gps.answer(QPointF(16.37, 48.21));
        QCOMPARE(rig.glides->size(), 1);
        QVERIFY(!rig.screen->isLoading());
    }

    // Asked on the way in; a refusal dims the map behind the error button,
    // whose tap asks again.
    void thePermissionFlow() {
        MapRig rig;
        rig.host.script("usermap.php", {200, twoUsers});
        QVERIFY(rig.open());
        // Right after opening, the spinner runs while the map is still to appear; the permission
        // is asked for by the time the map shows.
        QVERIFY(rig.screen->isLoading());
        QVERIFY(!rig.screen->isMapShown());
        QTRY_VERIFY(rig.screen->isMapShown());
        QCOMPARE(rig.services.locationPermission.requests, 1);
        rig.services.locationPermission.answer(LocationPermission::denied);
        QCOMPARE(rig.toasts(), QStringList{rig.main->text("locationDenied")});
        QVERIFY(rig.screen->isErrorButtonShown());
        QCOMPARE(rig.screen->mapOpacity(), UserMap::dimmedOpacity);
        QVERIFY(!rig.screen->isLoading());
        // Gives a request time to appear: after a refusal neither the user list nor the GPS may be
        // touched.
        QTest::qWait(50);
        QCOMPARE(rig.requestsTo("usermap.php"), 0);
        QCOMPARE(rig.services.gps.starts, 0);

        // Stands for the tap on the error button. The button goes away at once, before the new
        // question is answered.
        rig.screen->checkPermissions();
        QVERIFY(!rig.screen->isErrorButtonShown());
        QCOMPARE(rig.services.locationPermission.requests, 2);
        rig.services.locationPermission.answer(LocationPermission::granted);
        // The grant undoes the dimming and picks up what the refusal held back, the GPS and the
        // user list.
        QCOMPARE(rig.screen->mapOpacity(), 1.0);
        QVERIFY(rig.services.gps.running);
        QTRY_COMPARE(rig.pins(), (QStringList{"@Tom", "@Ann"}));
    }

    // A granted permission is not asked again.
    void grantedGoesStraightOn() {
        MapRig rig;
        rig.host.script("usermap.php", {200, twoUsers});
        QVERIFY(rig.openGranted());
        QCOMPARE(rig.services.locationPermission.requests, 0);
        QTRY_COMPARE(rig.pins().size(), 2);
    }

    void onlyTheFirstFixIsUsedAndTheGpsStops_data() {
        QTest::addColumn<bool>("immediate");
        QTest::newRow("the immediate answer") << true;
        QTest::newRow("the first update after an empty answer") << false;
    }
    void onlyTheFirstFixIsUsedAndTheGpsStops() {
        QFETCH(bool, immediate);
        MapRig rig;
        // The user list is held back so that its answer cannot end the spinner, which lets the
        // last check see the effect of the GPS alone.
        rig.host.hold("usermap.php");
        QVERIFY(rig.openGranted(true));
        ScriptedGpsService& gps = rig.services.gps;
        QVERIFY(gps.running);
        if (immediate) {
            gps.answer(QPointF(16.37, 48.21));
        } else {
            // An empty answer means that no position is known yet: the receiver keeps running,
            // switches to updates and the map does not move.
            gps.answer(std::nullopt);
            QVERIFY(gps.updating);
            QCOMPARE(gps.updateArguments, (QList<int>{0, 2000, 5000}));
            QCOMPARE(rig.glides->size(), 0);
            gps.update(QPointF(16.37, 48.21));
        }
        QVERIFY(!gps.running);
        QCOMPARE(gps.stops, 1);
        // Both ways of delivering a position are tried again after the stop. Had either been used,
        // there would be a second glide and Main would hold -30 and -70.
        gps.update(QPointF(-70, -30));
        gps.answer(QPointF(-70, -30));
        QCOMPARE(rig.glides->size(), 1);
        // A position is a point with longitude as x and latitude as y, so the glide gets 16.37
        // before 48.21.
        QCOMPARE(rig.glides->first(),
                 (QList<QVariant>{16.37, 48.21, UserMap::fixScale, UserMap::glideSeconds}));
        QCOMPARE(rig.main->latitude, 48.21);
        QCOMPARE(rig.main->longitude, 16.37);
        QTRY_COMPARE(rig.requestsTo("addmap.php"), 1);
        // Leaves time for a second report, which the two later positions must not cause.
        QTest::qWait(50);
        QCOMPARE(rig.requestsTo("addmap.php"), 1);
        // Only the immediate answer ends the spinner; the markers are still out.
        QCOMPARE(rig.screen->isLoading(), !immediate);
    }

    void theReportCarriesTheUserAndTheirPlace() {
        MapRig rig;
        rig.host.script("usermap.php", {200, twoUsers});
        QVERIFY(rig.openGranted(true));
        rig.services.gps.answer(QPointF(16.3738, 48.2082));
        QTRY_COMPARE(rig.requestsTo("addmap.php"), 1);
        // The wait above has made sure that the report is there, so the iterator is valid. No
        // events are processed while it is in use, so the list does not change under it.
        const auto report = std::find_if(rig.host.requests.cbegin(), rig.host.requests.cend(),
                                         [](const auto& r) { return r.path == "addmap.php"; });
        QCOMPARE(report->method, QByteArray("POST"));
        const FormVariables form = decodeFormAnswer(report->body);
        QCOMPARE(form.value("id"), QStringLiteral("device-7"));
        QCOMPARE(form.value("username"), QStringLiteral("@Maria"));
        // The comparison allows only a tiny relative error, so the place must be sent with its
        // decimals: 48.21 would fail.
        QCOMPARE(form.value("latitude").toDouble(), 48.2082);
        QCOMPARE(form.value("longitude").toDouble(), 16.3738);
        QCOMPARE(form.value("picurl"), QStringLiteral("http://p/maria.jpg"));
        QCOMPARE(form.value("gender"), QStringLiteral("female"));
    }

    void aGuestSendsNoReport() {
        MapRig rig;
        rig.host.script("usermap.php", {200, twoUsers});
        QVERIFY(rig.openGranted(false));
        rig.services.gps.answer(QPointF(16.37, 48.21));
        // The map moves to a guest's position as well; only the report depends on being signed in.
        QCOMPARE(rig.glides->size(), 1);
        QTRY_COMPARE(rig.pins().size(), 2);
        // Waits once the pins are in, to give an unwanted report time to reach the host.
        QTest::qWait(100);
        QCOMPARE(rig.requestsTo("addmap.php"), 0);
    }

    void aPinTappedWhileAPictureIsOpenOpensNothing() {
        MapRig rig;
        QVERIFY(rig.openGranted());
        PicturePopup* popup = rig.screen->popup();
        // Called directly in place of a tap on the map; the name and picture come from the map
        // passed along, so no pins have to be loaded.
        rig.screen->onGeoMapMarkerTriggered(
            "d1", QVariantMap{{"username", "@Tom"}, {"picurl", "http://p/t.jpg"}});
        QVERIFY(popup->isOpen());
        QCOMPARE(popup->name(), QStringLiteral("@Tom"));
        rig.screen->onGeoMapMarkerTriggered(
            "d2", QVariantMap{{"username", "@Ann"}, {"picurl", "http://p/a.jpg"}});
        QCOMPARE(popup->name(), QStringLiteral("@Tom"));
        // The view is counted on opening, as this test never calls pictureLoaded(). The ignored
        // tap must not add to it, because the count decides when an advert is due.
        QCOMPARE(popup->picViews(), 1);
    }

    // Leaving before the first position leaves no receiver running.
    void leavingStopsTheGps() {
        MapRig rig;
        QVERIFY(rig.openGranted());
        QVERIFY(rig.services.gps.running);
        // Destroys the screen while the position request is still open.
        rig.screen.reset();
        QVERIFY(!rig.services.gps.running);
        rig.services.gps.answer(QPointF(1, 1));
        // 38.0 is the latitude Main holds before a position is taken; the late answer would have
        // made it 1.
        QCOMPARE(rig.main->latitude, 38.0);
    }

    // The desktop receiver replays a recorded track: its first fix answers.
    void theNmeaTrackGivesItsFirstPosition() {
        // The track is found through an environment variable that must name the source directory;
        // without it the path does not lead to the file.
        QtGpsService gps(QString::fromLocal8Bit(qgetenv("BRIZZOLAN_SOURCE_DIR")) +
                         "/devserver/data/track.nmea");
        // Attached before start(), so that an early answer is not missed.
        QSignalSpy answered(&gps, &GpsService::positionAnswered);
        gps.start();
        gps.requestPosition();
        QTRY_COMPARE(answered.size(), 1);
        const auto position = answered.first().first().value<std::optional<GeoPosition>>();
        QVERIFY(position);
        // The tolerance of 0.001 degrees is about 110 metres of latitude, enough for rounding in
        // the track's own notation.
        QVERIFY(std::abs(position->y() - 48.2082) < 0.001);
        QVERIFY(std::abs(position->x() - 16.3738) < 0.001);
        gps.stop();
    }
};

QTEST_MAIN(TestUserMap)
#include "tst_user_map.moc"
