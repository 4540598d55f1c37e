/*
 * Drives SettingsScreen without a view, against a real Main, navigator and profile store.
 * SettingsRig writes a profile, starts the app and navigates from login over home to settings; a
 * test then waits for ready(), calls open() and works on the screen through properties and
 * methods. Results are read from three places: the screen, the stored profile and the navigator's
 * current screen. Calling open() again builds a new screen on the same Main, which shows what
 * outlived the old one.
 */
#include "AppStart.h"
#include "AssetPath.h"
#include "NavigationEvents.h"
#include "ScreenTable.h"
#include "SettingsScreen.h"
#include "StoredProfile.h"
#include "TestServices.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// The settings screen over the home screen of a device whose profile holds
// `stored`, for a signed-in user or a guest.
struct SettingsRig : TestServices {
    // The order of these three matters: members are destroyed from the last to the first, so the
    // screen and AppStart go before the Main they were given.
    std::unique_ptr<Main> main;
    std::unique_ptr<AppStart> start;
    std::unique_ptr<SettingsScreen> screen;

    // Does everything up to the settings screen being current, but builds no SettingsScreen; that
    // is left to open().
    explicit SettingsRig(const Profile& stored = {}, bool signedIn = true)
        : TestServices(QStringLiteral("settings-device")) {
        // The profile is stored before Main and AppStart are built, so start-up already finds it.
        preset(profiles, stored);
        AppSettings s = settings({});
        s.shareLink = QStringLiteral("http://127.0.0.1:9/get");
        main = std::make_unique<Main>(s, services());
        start = std::make_unique<AppStart>(*main);
        main->authUser = signedIn;
        main->myNCObject.UserName = QStringLiteral("Maria");
        ScreenTable::registerAll(*main->myNavigator);
        // Login, home and settings end up on the stack in this order, which is why the back arrow
        // leads to homeScreen.
        main->myNavigator->setRootScreen(QStringLiteral("loginScreen"));
        main->myNavigator->dispatch(QString::fromLatin1(navigation::goHomeScreen));
        main->myNavigator->dispatch(QString::fromLatin1(navigation::goSettings));
    }

    // Runs the event loop until the language is loaded and returns false if that takes too long,
    // so tests verify the result before they open the screen.
    bool ready() const {
        return QTest::qWaitFor([this] { return main->langLoaded; });
    }
    // A new showing of the screen, as the navigator builds one.
    SettingsScreen* open() {
        // The screen from an earlier open() is destroyed here, so pointers to it must not be used
        // afterwards. setMain() comes before initialize(), which then has the Main to work with.
        screen = std::make_unique<SettingsScreen>();
        screen->setMain(main.get());
        screen->initialize();
        return screen.get();
    }
    // The order is private messages, calls, sounds, flags, the same in setSwitches() and
    // storedSwitches(), so the lists can be compared directly. A screen must be open.
    QList<bool> switches() const {
        return {screen->property("acceptPrivateMessages").toBool(),
                screen->property("acceptCalls").toBool(), screen->property("soundsOn").toBool(),
                screen->property("showFlags").toBool()};
    }
    void setSwitches(const QList<bool>& on) const {
        screen->setProperty("acceptPrivateMessages", on[0]);
        screen->setProperty("acceptCalls", on[1]);
        screen->setProperty("soundsOn", on[2]);
        screen->setProperty("showFlags", on[3]);
    }
    // A switch that was never stored reads as off here. Where the difference counts, as in
    // colourIsStoredWithoutSave(), the test looks at the optional itself.
    QList<bool> storedSwitches() const {
        const Profile p = storedProfile(profiles);
        return {p.acceptPrivateMessages.value_or(false), p.acceptCalls.value_or(false),
                p.soundsOn.value_or(false), p.showFlags.value_or(false)};
    }
    QString current() const { return main->myNavigator->currentScreen(); }
    // Counts how often exactly this sound was played since the rig was built.
    int played(const char* sound) const {
        return int(sounds.played.count(AssetPath::url(QString::fromLatin1(sound))));
    }
};
} // namespace

// The screen's rules without its view: where the switches come from and
// when they are stored, the colour, the save sound, sharing and the ways out.
class TestSettingsScreen : public QObject {
    Q_OBJECT

private slots:
    void switchesStartFromTheStoredProfile_data() {
        QTest::addColumn<Profile>("stored");
        QTest::addColumn<QList<bool>>("shown");
        // Flags are the one switch that is on without a stored value; the other three start off.
        QTest::newRow("fresh install") << Profile{} << QList<bool>{false, false, false, true};
        // Designated initialisers must follow the order in which Profile declares its members,
        // which here runs opposite to that of the switch list.
        QTest::newRow("all on") << Profile{.showFlags = true,
                                           .soundsOn = true,
                                           .acceptCalls = true,
                                           .acceptPrivateMessages = true}
                                << QList<bool>{true, true, true, true};
        QTest::newRow("flags turned off, calls on")
            << Profile{.showFlags = false, .acceptCalls = true}
            << QList<bool>{false, true, false, false};
    }

    void switchesStartFromTheStoredProfile() {
        QFETCH(Profile, stored);
        QFETCH(QList<bool>, shown);
        SettingsRig rig(stored);
        QVERIFY(rig.ready());
        rig.open();
        QCOMPARE(rig.switches(), shown);
    }

    // Only the back arrow and save store the switches; leaving for the top
    // users list or the map drops the changes, and the next showing starts
    // from the store again.
    void switchesAreStoredOnlyByBackAndSave_data() {
        // Holds the name of the screen method to call; the navigation constants serve as method
        // names as well.
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("stores");
        QTest::addColumn<QString>("next");
        QTest::newRow("back arrow") << "back" << true << "homeScreen";
        QTest::newRow("save button") << "saveProfile" << true << "homeScreen";
        QTest::newRow("top users") << navigation::goLikes << false << "likesScreen";
        QTest::newRow("map") << navigation::goMap << false << "userMap";
        QTest::newRow("logout") << "logOut" << false << "loginScreen";
    }

    void switchesAreStoredOnlyByBackAndSave() {
        QFETCH(QString, way);
        QFETCH(bool, stores);
        QFETCH(QString, next);
        SettingsRig rig;
        QVERIFY(rig.ready());
        const QList<bool> before = rig.storedSwitches();
        rig.open();
        // The opposite of what a fresh install shows in all four places, so each switch is seen to
        // be stored or dropped.
        const QList<bool> changed{true, true, true, false};
        rig.setSwitches(changed);
        // The spy watches this one screen object, so it is read before open() replaces it.
        QSignalSpy leaving(rig.screen.get(), &SettingsScreen::leaving);

        // The call goes by name through the meta-object and returns false if there is no such
        // method. The temporary from toLatin1() lives until the whole expression is done, so the
        // pointer stays valid during the call.
        QVERIFY(QMetaObject::invokeMethod(rig.screen.get(), way.toLatin1().constData()));
        QCOMPARE(leaving.size(), 1);
        QCOMPARE(rig.current(), next);
        QCOMPARE(rig.storedSwitches(), stores ? changed : before);
        rig.open();
        QCOMPARE(rig.switches(), stores ? changed : before);
    }

    // The sound follows the preference stored before the save, not the
    // switch being saved.
    void saveSoundFollowsTheStoredPreference_data() {
        QTest::addColumn<bool>("storedOn");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<int>("played");
        QTest::newRow("turned on: silent") << false << true << 0;
        QTest::newRow("turned off: heard") << true << false << 1;
        QTest::newRow("kept on") << true << true << 1;
    }

    void saveSoundFollowsTheStoredPreference() {
        QFETCH(bool, storedOn);
        QFETCH(bool, switchOn);
        QFETCH(int, played);
        SettingsRig rig({.soundsOn = storedOn});
        QVERIFY(rig.ready());
        rig.open();
        rig.screen->setProperty("soundsOn", switchOn);
        rig.screen->saveProfile();
        // With sounds stored off and the switch on, the save is silent, yet the store then says
        // on; the next save would be heard.
        QCOMPARE(rig.played("assets/sounds/save.mp3"), played);
        QCOMPARE(storedProfile(rig.profiles).soundsOn, std::optional<bool>(switchOn));
    }

    // A picked colour is stored at once, whichever way the user leaves.
    void colourIsStoredWithoutSave() {
        SettingsRig rig({.soundsOn = true});
        QVERIFY(rig.ready());
        rig.open();
        rig.screen->setProperty("acceptCalls", true);
        // The picker was not opened before this pick; the colour is taken all the same.
        rig.screen->pickColor(3);
        QVERIFY(!rig.screen->isColorPickerOpen());
        QCOMPARE(rig.main->myColor, 0x9C9C9Cu);

        rig.screen->openColorPicker();
        QVERIFY(rig.screen->isColorPickerOpen());
        rig.screen->pickColor(49);
        QVERIFY(!rig.screen->isColorPickerOpen());
        QCOMPARE(rig.main->myColor, 0x99CCFFu);
        QCOMPARE(rig.screen->textColor(), QColor(0x99CCFF));
        // Two picks and one opening of the picker make two tap sounds in all.
        QCOMPARE(rig.played("assets/sounds/tap.mp3"), 2);

        // Leaving for the map drops the switches, so acceptCalls, turned on above, must still be
        // unset in the store and not merely false.
        rig.screen->goMap();
        const Profile stored = storedProfile(rig.profiles);
        QCOMPARE(stored.myColor, std::optional<quint32>(0x99CCFF));
        QCOMPARE(stored.acceptCalls, std::optional<bool>());
    }

    void guestAndSignedInUser_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("label");
        QTest::newRow("signed in") << true << " Logout";
        QTest::newRow("guest") << false << " Sign in";
    }

    // A guest signs in where a user logs out, and has no colour picker;
    // both go back to the login screen with the profile untouched.
    void guestAndSignedInUser() {
        QFETCH(bool, signedIn);
        QFETCH(QString, label);
        SettingsRig rig({.acceptCalls = true}, signedIn);
        QVERIFY(rig.ready());
        const Profile before = storedProfile(rig.profiles);
        rig.open();
        QCOMPARE(rig.screen->logOutLabel(), label);
        QCOMPARE(rig.screen->isSignedIn(), signedIn);
        // For a guest the request has no effect, so the picker is open exactly when the user is
        // signed in.
        rig.screen->openColorPicker();
        QCOMPARE(rig.screen->isColorPickerOpen(), signedIn);

        rig.screen->logOut();
        // The whole stack is compared, not just its top: home and settings must be gone, so that
        // nothing is left to go back to.
        QCOMPARE(rig.main->myNavigator->stack(), QStringList{"loginScreen"});
        // logOut() itself leaves the sign-in flag as it was.
        QCOMPARE(rig.main->authUser, signedIn);
        QCOMPARE(storedProfile(rig.profiles), before);
    }

    void openingFillsTitleAndLikes() {
        SettingsRig rig;
        QVERIFY(rig.ready());
        rig.open();
        QCOMPARE(rig.screen->title(), QString("Maria"));
        QCOMPARE(rig.screen->likes(), 0);
        // The rig sets no like count. Opening the screen shows 0 and also leaves 0 in the shared
        // user object.
        QCOMPARE(rig.main->myNCObject.likes, std::optional<double>(0));

        // The count is taken over when a screen is opened, so the 12 is checked on a new one.
        rig.main->myNCObject.likes = 12;
        rig.open();
        QCOMPARE(rig.screen->likes(), 12);
    }

    void shareMessage() {
        SettingsRig rig;
        QVERIFY(rig.ready());
        rig.open()->share();
        QCOMPARE(rig.shareSheet.shared.size(), 1);
        QCOMPARE(rig.shareSheet.shared[0].title, QString("Meet new friends!"));
        // The message is the title, a heart and the share link from the rig's settings, joined by
        // single spaces.
        QCOMPARE(rig.shareSheet.shared[0].message,
                 QString::fromUtf8("Meet new friends! \u2665 http://127.0.0.1:9/get"));
    }
};

QTEST_MAIN(TestSettingsScreen)
#include "tst_settings_screen.moc"
