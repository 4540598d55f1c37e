/*
 * Checks the top users list from the web answer through to the opened picture. The parser tests
 * hand raw bytes to TopUsersAnswer; the others build a rig in which a scripted host answers the
 * screen's requests and the test plays the user, the picture's loading and the advert service.
 * Each rig test sets up the answers it needs before open() and then waits with the QTRY macros,
 * because answers arrive through the event loop. Popup tests call pictureLoaded() or
 * pictureFailed() themselves, in place of a view.
 */
#include "LikesScreen.h"

#include "AppStart.h"
#include "AssetPath.h"
#include "ModelChecks.h"
#include "ScriptedWebHost.h"
#include "TopUsersAnswer.h"
#include "UserPicture.h"
#include "support/TestServices.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {
// Used in two places, as the parser's argument and as the rig's guestPicUrl setting: a record
// whose picture address equals it is left out of the list.
const QString guestPic = QStringLiteral("http://127.0.0.1:9/pics/guest.png");

// The defaults make a record that passes the filter, so a test spells out only the field it is
// about.
QJsonObject record(const QString& name, const QJsonValue& banned = "no",
                   const QString& picurl = QStringLiteral("http://pics.test/a.jpg"),
                   const QString& gender = QStringLiteral("female")) {
    QJsonObject r{
        {"user_name", name}, {"user_likes", 10}, {"user_gender", gender}, {"user_picurl", picurl}};
    // Only an undefined value leaves the key out. A default-constructed QJsonValue is null, which
    // is a different value and is written as JSON null.
    if (!banned.isUndefined()) {
        r.insert("user_banned", banned);
    }
    return r;
}

QByteArray json(const QJsonArray& records) {
    return QJsonDocument(records).toJson(QJsonDocument::Compact);
}

// The top users screen of a device against a scripted web host.
struct LikesRig {
    // Members are destroyed in reverse order: the screen first, then start and Main, and last the
    // host and the services they were given. Keep these two above the rest.
    TestServices services{QStringLiteral("device-1")};
    ScriptedWebHost host;
    std::unique_ptr<Main> main;
    std::unique_ptr<AppStart> start;
    LikesScreen screen;

    // Gives false when the language texts do not load in time or the host cannot listen. Callers
    // wrap it in QVERIFY, which ends the test before a half-built rig is used.
    bool open() {
        AppSettings settings = services.settings({});
        settings.guestPicUrl = guestPic;
        main = std::make_unique<Main>(settings, services.services());
        start = std::make_unique<AppStart>(*main);
        if (!QTest::qWaitFor([this] { return main->langLoaded; }) || !host.listen()) {
            return false;
        }
        // The addresses are taken once the host listens and set before the screen gets Main, so
        // that the screen's requests reach the scripted host.
        main->topUsersPHP = host.url().resolved(QUrl("topusers.php")).toString();
        main->topUsersMenPHP = host.url().resolved(QUrl("topusersmen.php")).toString();
        screen.setMain(main.get());
        screen.initialize();
        return true;
    }
    QStringList paths() const {
        QStringList result;
        for (const auto& r : host.requests) {
            result << r.path;
        }
        return result;
    }
    // Read anew from the model on each call, so a QTRY_COMPARE on it sees rows that arrive while
    // it waits.
    QStringList names() { return roleTexts(*screen.topUsers(), TopUserModel::LabelRole); }
    const QStringList& toasts() const { return services.toast.shown; }
};
} // namespace

class TestLikesScreen : public QObject {
    Q_OBJECT

private slots:
    void answerKeepsOrderAndDropsBannedAndGuests_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("names");
        // Sorted names would read @Ann, @Mia, @Zoe, so a parser that sorts fails here.
        QTest::newRow("answer's order, not sorted")
            << json({record("@Zoe"), record("@Ann"), record("@Mia")})
            << QStringList{"@Zoe", "@Ann", "@Mia"};
        QTest::newRow("banned, missing flag, guest picture left out")
            << json({record("@Ann"), record("@Bad", "yes"), record("@NoFlag", QJsonValue()),
                     record("@Guest", "no", guestPic), record("@Eve")})
            << QStringList{"@Ann", "@Eve"};
        // The bare 7 is skipped without ending the list, and the unknown key zz does no harm.
        // Likes and gender are absent too, so a row does not depend on them.
        QTest::newRow("other fields and non-objects ignored")
            << QByteArray(R"([{"user_name":"@A","user_banned":"no","user_picurl":"x","zz":1},)"
                          R"(7,{"user_name":"@B","user_banned":"no","user_picurl":"y"}])")
            << QStringList{"@A", "@B"};
        // Valid JSON of the wrong shape gives an empty list, unlike text that is not JSON, which
        // gives no list at all.
        QTest::newRow("not an array") << QByteArray(R"({"a":1})") << QStringList{};
    }
    void answerKeepsOrderAndDropsBannedAndGuests() {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, names);
        const auto rows = TopUsersAnswer::parse(answer, guestPic);
        // QVERIFY returns from the test on failure, so the loop below never dereferences an empty
        // result.
        QVERIFY(rows);
        QStringList got;
        for (const TopUserRow& row : *rows) {
            got << row.label;
        }
        QCOMPARE(got, names);
    }

    void notJsonIsNoList() { QVERIFY(!TopUsersAnswer::parse("<html>oops", guestPic)); }

    void girlsAfterTheDelayThenBoysOnTheSwitch() {
        LikesRig rig;
        rig.host.script("topusers.php", {200, json({record("@Ann"), record("@Eve")})});
        rig.host.script("topusersmen.php",
                        {200, json({record("@Tom", "no", "http://p/t.jpg", "male")})});
        QVERIFY(rig.open());
        ModelTester tester(rig.screen.topUsers());
        // The timer starts after initialize() has returned, so it may read slightly less than the
        // screen's own delay; the check below allows 20 ms for that.
        QElapsedTimer sinceBuilt;
        sinceBuilt.start();
        // During the delay nothing has been requested yet, so the spinner must still be off.
        QVERIFY(!rig.screen.isLoading());
        QTRY_VERIFY(!rig.host.requests.isEmpty());
        QVERIFY(sinceBuilt.elapsed() >= LikesScreen::delayStartMs - 20);
        // The boys' list is not fetched ahead: its request appears only after the switch.
        QCOMPARE(rig.paths(), QStringList{"topusers.php"});
        QCOMPARE(rig.screen.spinnerColor(), QColor(LikesScreen::girlsColor));
        QTRY_COMPARE(rig.names(), (QStringList{"@Ann", "@Eve"}));
        QVERIFY(!rig.screen.isLoading());

        rig.screen.switchGender();
        QVERIFY(rig.screen.isShowingBoys());
        // The list empties at once, before the boys' answer is in, so no girl is shown under the
        // boys' colour.
        QVERIFY(rig.names().isEmpty());
        QCOMPARE(rig.screen.spinnerColor(), QColor(LikesScreen::boysColor));
        QTRY_COMPARE(rig.names(), QStringList{"@Tom"});
        QCOMPARE(rig.paths(), (QStringList{"topusers.php", "topusersmen.php"}));
        QVERIFY(rig.toasts().isEmpty());
    }

    // The switch leaves the girls' answer behind: it never shows as boys.
    void anAnswerOfTheListLeftIsDropped() {
        LikesRig rig;
        rig.host.hold("topusers.php");
        rig.host.script("topusersmen.php",
                        {200, json({record("@Tom", "no", "http://p/t.jpg", "male")})});
        QVERIFY(rig.open());
        // The girls' request must have reached the host before the switch; otherwise there would
        // be no late answer to drop.
        QTRY_COMPARE(rig.paths(), QStringList{"topusers.php"});
        rig.screen.switchGender();
        QTRY_COMPARE(rig.names(), QStringList{"@Tom"});
        rig.host.release("topusers.php", {200, json({record("@Ann")})});
        // That nothing happens cannot be waited for as a condition, so the late answer gets 100 ms
        // to arrive and do harm.
        QTest::qWait(100);
        QCOMPARE(rig.names(), QStringList{"@Tom"});
    }

    void failuresToastAndEndTheSpinner_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Either the status or the body alone is enough to fail: 500 fails whatever it carries,
        // and 200 fails when its body does not parse.
        QTest::newRow("HTTP error") << 500 << QByteArray("oops");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>");
    }
    void failuresToastAndEndTheSpinner() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        LikesRig rig;
        rig.host.script("topusers.php", {status, body});
        QVERIFY(rig.open());
        QTRY_COMPARE(rig.toasts(), QStringList{rig.main->text("errorLoadingUsers")});
        // Checked without another wait: the spinner must have ended by the time the toast is seen.
        QVERIFY(!rig.screen.isLoading());
        QVERIFY(rig.names().isEmpty());
    }

    void aRowOpensItsPictureOnceSelected() {
        LikesRig rig;
        rig.host.script("topusers.php", {200, json({record("@Ann", "no", "http://p/ann.jpg"),
                                                    record("@Eve", "no", "http://p/eve.jpg")})});
        QVERIFY(rig.open());
        QTRY_COMPARE(rig.names().size(), 2);
        PicturePopup* popup = rig.screen.popup();
        // Rows count from 0 in the answer's order, so 1 is @Eve.
        rig.screen.listHandler(1);
        QVERIFY(popup->isOpen());
        QCOMPARE(popup->picture(), QUrl("http://p/eve.jpg"));
        QCOMPARE(popup->name(), QStringLiteral("@Eve"));
        // No way out while the picture loads.
        popup->close();
        QVERIFY(popup->isOpen());
        popup->pictureLoaded();
        QVERIFY(popup->isLoaded());
        popup->close();
        QVERIFY(!popup->isOpen());
        // The selected row again opens nothing; another row does.
        rig.screen.listHandler(1);
        QVERIFY(!popup->isOpen());
        rig.screen.listHandler(0);
        QCOMPARE(popup->picture(), QUrl("http://p/ann.jpg"));
    }

    // Records come from other users: an address that is not a web one
    // loads nothing of this device.
    void onlyWebPicturesAreLoaded() {
        LikesRig rig;
        QVERIFY(rig.open());
        PicturePopup* popup = rig.screen.popup();
        // The popup still opens; the refused address is replaced by the bundled guest picture.
        QVERIFY(popup->open("file:///etc/passwd", "@X"));
        QCOMPARE(popup->picture(), AssetPath::url(UserPicture::guestPicture));
    }

    void aPictureThatFailsClosesWithAToast() {
        LikesRig rig;
        QVERIFY(rig.open());
        PicturePopup* popup = rig.screen.popup();
        QVERIFY(popup->open("http://p/x.jpg", "@X"));
        // close() has no effect while a picture loads, so the failure itself has to end the popup,
        // or the user would be stuck in it.
        popup->pictureFailed();
        QVERIFY(!popup->isOpen());
        QCOMPARE(rig.toasts(), QStringList{rig.main->text("imageNotFound")});
    }

    // With an advert ready from the start, pictures 1 to 3 show and the
    // fourth gives way to the advert; the count then starts again.
    void theFourthPictureGivesWayToAReadyAdvert() {
        LikesRig rig;
        QVERIFY(rig.open());
        RecordingAdService& ads = rig.services.ads;
        ads.loaded = true;
        PicturePopup* popup = rig.screen.popup();
        QList<bool> shown;
        for (int i = 0; i < 8; ++i) {
            QVERIFY(popup->open("http://p/x.jpg", "@X"));
            popup->pictureLoaded();
            // The choice between picture and advert has been made once pictureLoaded() returns. On
            // an advert's turn the popup is already closed, so this records false and the close()
            // below changes nothing.
            shown << popup->isLoaded();
            popup->close();
            QVERIFY(!popup->isOpen());
            if (ads.showing) {
                ads.closeInterstitial();
            }
            // Made ready again before each picture, which is why no load is ever requested in this
            // test.
            ads.loaded = true;
        }
        // Turns 0 to 2 show, turn 3 goes to the advert and restarts the count, turns 4 to 6 show
        // and turn 7 is an advert again: two adverts in eight turns.
        QCOMPARE(shown, (QList<bool>{true, true, true, false, true, true, true, false}));
        QCOMPARE(ads.count("showInterstitial"), 2);
        QCOMPARE(ads.count("loadInterstitial"), 0);
    }

    void anAdvertNotReadyIsLoadedAndThePictureShows() {
        LikesRig rig;
        QVERIFY(rig.open());
        RecordingAdService& ads = rig.services.ads;
        PicturePopup* popup = rig.screen.popup();
        for (int i = 0; i < 5; ++i) {
            QVERIFY(popup->open("http://p/x.jpg", "@X"));
            popup->pictureLoaded();
            QVERIFY(popup->isLoaded());
            popup->close();
        }
        // Each of the five pictures asks for a load again, as none has finished. The fourth and
        // fifth still show, because an advert that is not ready never takes a picture's place.
        QCOMPARE(ads.count("loadInterstitial"), 5);
        QCOMPARE(ads.count("showInterstitial"), 0);
        // Loaded now, with the count past three: the next picture is replaced.
        ads.finishInterstitialLoad();
        QVERIFY(popup->open("http://p/x.jpg", "@X"));
        popup->pictureLoaded();
        QVERIFY(!popup->isOpen());
        QCOMPARE(ads.count("showInterstitial"), 1);
        // The advert resets the count to 0 although it had passed three, so pictures that were
        // overdue are not made up for with further adverts.
        QCOMPARE(popup->picViews(), 0);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below, after the class.
QTEST_MAIN(TestLikesScreen)
#include "tst_likes_screen.moc"
