#include "ChatConnection.h"
#include "ChatWire.h"
#include "DevStack.h"
#include "HomeRig.h"
#include "HomeScreen.h"
#include "HomeVideo.h"
#include "PrivateCalls.h"
#include "ServerCalls.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using rtmp::AmfValue;

namespace {
const QString privateChat = QString::fromLatin1(wire::privateRoomName);

// An account user of the dev stack, with the calls switch as the profile has it.
struct Caller {
    HomeRig rig;

    Caller(const DevStack& stack, const QString& name, std::optional<bool> acceptCalls = true,
           bool withTestPattern = false)
        : rig(stack, name, withTestPattern) {
        rig.main->authUser = true;
        rig.cameraPermission.currentStatus = QStringLiteral("granted");
        rig.profiles.update([acceptCalls](Profile& p) {
            p.acceptCalls = acceptCalls;
            p.soundsOn = true;
        });
    }

    HomeScreen* home() const { return rig.home(); }
    PrivateCalls* calls() const { return rig.home()->privateCalls(); }
    QString name() const { return *rig.main->myNCObject.UserName; }
    QString deviceId() const { return *rig.main->myNCObject.myDeviceID; }
    bool signIn() { return rig.signIn() && rig.inRoom("Lobby (1)", 15000); }

    void call(const Caller& other) const { call(other.name()); }
    void call(const QString& name) const {
        UserRow row;
        row.label = name;
        calls()->callUser(row);
    }
    bool ringingFrom(const Caller& caller) const {
        return calls()->callerShown() && calls()->callerTitle() == "Call from " + caller.name();
    }
    // Waits until a chat line or server message with this text has
    // arrived: what the server relayed before it has been handled.
    bool received(const QString& text) const {
        return QTest::qWaitFor([&] {
            return std::any_of(rig.main->MESSAGES_CACHE.cbegin(), rig.main->MESSAGES_CACHE.cend(),
                               [&](const ChatLine& line) {
                                   return line.message == text || line.label.contains(text);
                               });
        });
    }
    // Waits until what this client has sent so far has reached `to`, whose
    // filters may hide this client's lines: the own line comes back once the
    // server has handled what came before it, and a server message to
    // everyone sent after that reaches `to` behind it.
    bool reached(const DevStack& stack, const Caller& to, const QString& marker) const {
        home()->roomChat()->sendMessage(marker);
        return received(marker) && stack.control({{"serverMessage", marker + " relayed"}}) &&
               to.received(marker + " relayed");
    }
    bool inPrivateRoom() const {
        return QTest::qWaitFor(
            [&] {
                return home()->roomNameTitle() == privateChat && rig.main->activeCall &&
                       !home()->coverShown() && !rig.main->changingRoom;
            },
            15000);
    }
    bool inLobby() const {
        return QTest::qWaitFor(
            [&] {
                return home()->roomNameTitle() == "Lobby" && !rig.main->activeCall &&
                       !home()->coverShown() && !rig.main->changingRoom;
            },
            15000);
    }
    bool toasted(const QString& text) const {
        return QTest::qWaitFor([&] { return rig.toast.shown.contains(text); });
    }
    bool played(const QString& sound) const {
        return std::any_of(rig.sounds.played.cbegin(), rig.sounds.played.cend(),
                           [&](const QUrl& url) { return url.path().endsWith(sound); });
    }
    QStringList roomUsers() const { return rig.roomUsers(); }
};
} // namespace

// Private calls between two or three signed-in clients of the dev stack:
// every row of the call state table that a client can reach.
class TestPrivateCalls : public QObject {
    Q_OBJECT

    std::unique_ptr<DevStack> m_stack;

private slots:
    void initTestCase() {
        m_stack = std::make_unique<DevStack>(QStringList{"--no-media"});
        QVERIFY2(m_stack->start(), qPrintable(m_stack->errorString()));
    }

    // The user pop-up's buttons: a guest is told to log in and the pop-up
    // stays; an account user's Call and PM close it.
    void userPopupButtons() {
        Caller ana(*m_stack, "@anaana");
        ana.rig.main->authUser = false;
        QVERIFY(ana.signIn());
        PrivateCalls* calls = ana.calls();
        PrivateMessages* messages = ana.home()->privateMessages();
        QSignalSpy banner(calls, &PrivateCalls::bannerWanted);
        QSignalSpy viewsCheck(calls, &PrivateCalls::cameraViewsCheckWanted);
        UserRow bob;
        bob.label = "@bobbob";
        bob.countryCode = "../it";
        bob.userReg = true;
        bob.likes = 6;

        emit ana.home()->userPopupAsked(bob);
        QVERIFY(calls->popupShown());
        QCOMPARE(banner.takeFirst(), QVariantList{true});
        QCOMPARE(calls->popupName(), QString("@bobbob"));
        QCOMPARE(calls->popupFlag(), QString());
        QVERIFY(calls->popupLikesShown());
        for (const auto button : {&PrivateCalls::callButton, &PrivateCalls::pmButton}) {
            (calls->*button)();
            QVERIFY(ana.rig.main->alerts()->isShowing());
            QCOMPARE(ana.rig.main->alerts()->message(), QString("Please login first"));
            ana.rig.main->alerts()->choose(0);
            QVERIFY(calls->popupShown());
        }
        QVERIFY(ana.rig.toast.shown.isEmpty());
        QVERIFY(!messages->panelShown());

        ana.rig.main->authUser = true;
        calls->pmButton();
        QVERIFY(!calls->popupShown());
        QVERIFY(messages->panelShown());
        QCOMPARE(messages->recipient(), QString("@bobbob"));
        QCOMPARE(banner.takeFirst(), QVariantList{false});
        bob.countryCode = "IT";
        bob.userReg = false;
        emit ana.home()->userPopupAsked(bob);
        QCOMPARE(calls->popupFlag(), QString("assets/flags/it.png"));
        QVERIFY(!calls->popupLikesShown());
        calls->callButton();
        QVERIFY(!calls->popupShown());
        QCOMPARE(ana.rig.toast.shown, QStringList{"Calling @bobbob..."});
        emit ana.home()->userPopupAsked(bob);
        calls->closePopup();
        QVERIFY(!calls->popupShown());
        QCOMPARE(viewsCheck.size(), 1);
    }

    void declineThenAcceptThenExitToTheLobby() {
        Caller ana(*m_stack, "@anaana");
        QVERIFY(ana.signIn());
        Caller bob(*m_stack, "@bobbob");
        QVERIFY(bob.rig.signIn());
        QVERIFY(bob.rig.inRoom("Lobby (2)"));
        Caller cid(*m_stack, "@cidcid");
        QVERIFY(cid.rig.signIn());
        QVERIFY(cid.rig.inRoom("Lobby (3)"));

        // Calling oneself does nothing, and starts no cool-down.
        ana.call(ana);
        QVERIFY(!ana.calls()->callTimeOut());
        QVERIFY(ana.rig.toast.shown.isEmpty());

        ana.call(bob);
        QCOMPARE(ana.rig.toast.shown.value(0), QString("Calling @bobbob..."));
        QVERIFY(ana.played("callpv.mp3"));
        QVERIFY(ana.calls()->callTimeOut());
        QTRY_VERIFY(bob.ringingFrom(ana));
        QVERIFY(bob.rig.main->incomingCall);
        QVERIFY(bob.played("callerid.mp3"));

        // Within the cool-down nothing goes out.
        ana.call(cid);
        QCOMPARE(ana.rig.toast.shown.value(1), QString("Wait a few seconds to call more users"));
        // While ringing, a second invitation is dropped.
        cid.call(bob);
        cid.home()->roomChat()->sendMessage("after the second call");
        QVERIFY(bob.received("after the second call"));
        QVERIFY(bob.ringingFrom(ana));
        QVERIFY(!cid.calls()->callerShown());
        // A move that succeeds meanwhile clears incomingCall (the user's own
        // call was accepted); the open dialog keeps its caller all the same.
        bob.rig.main->incomingCall = false;
        QVERIFY(bob.home()->serverCalls()->invoke(
            wire::toClient::rec2PV, {AmfValue("@dandan"), AmfValue("dev-dan"), AmfValue("")}));
        QVERIFY(bob.ringingFrom(ana));
        bob.rig.main->incomingCall = true;

        bob.calls()->decline();
        QVERIFY(!bob.calls()->callerShown());
        QVERIFY(!bob.rig.main->incomingCall);
        QVERIFY(ana.toasted("@bobbob rejected your call"));
        QVERIFY(ana.played("rejectedcall.mp3"));
        QVERIFY(ana.calls()->invitationsOut().isEmpty());
        // After Decline the next invitation is shown.
        cid.rig.toast.shown.clear();
        QTRY_VERIFY_WITH_TIMEOUT(!cid.calls()->callTimeOut(), 2 * PrivateCalls::callTimeOutMs);
        cid.call(bob);
        QTRY_VERIFY(bob.ringingFrom(cid));
        bob.calls()->decline();
        QVERIFY(cid.toasted("@bobbob rejected your call"));

        // Bob calls Ana; she accepts and both end in the same private room.
        bob.call(ana);
        QTRY_VERIFY(ana.ringingFrom(bob));
        QElapsedTimer sinceAccept;
        sinceAccept.start();
        ana.calls()->accept();
        QVERIFY(ana.played("connectpv.mp3"));
        QVERIFY(ana.toasted("Connecting private call..."));
        // The callee moves only after a second; the caller as soon as told.
        const auto movedIn = [](const Caller& c) {
            return c.home()->chatConnection()->address().contains("/private/");
        };
        QTRY_VERIFY(movedIn(bob));
        QTest::qWait(qMax(0, int(PrivateCalls::moveDelayMs / 2 - sinceAccept.elapsed())));
        QVERIFY(!movedIn(ana));
        QVERIFY(ana.rig.main->incomingCall);
        QVERIFY(ana.inPrivateRoom());
        QVERIFY(bob.inPrivateRoom());
        QVERIFY(!ana.rig.main->incomingCall);
        const QString address = ana.home()->chatConnection()->address();
        QVERIFY(QRegularExpression("/private/P2P_[a-z0-9]{20}$").match(address).hasMatch());
        QCOMPARE(bob.home()->chatConnection()->address(), address);
        QTRY_COMPARE(ana.roomUsers(), QStringList({"@anaana", "@bobbob"}));
        QCOMPARE(bob.rig.homesMade(), 1);

        // Leaving asks first; Cancel keeps the call.
        bob.home()->selectTab(HomeScreen::RoomsTab);
        QVERIFY(bob.calls()->exitShown());
        QCOMPARE(bob.home()->currentTab(), int(HomeScreen::ChatTab));
        bob.calls()->cancelExit();
        QVERIFY(!bob.calls()->exitShown());
        bob.home()->openMap();
        QVERIFY(bob.calls()->exitShown());
        QCOMPARE(bob.rig.screen(), QString("homeScreen"));
        // Ana is asking herself whether to leave when Bob goes first.
        ana.home()->selectTab(HomeScreen::RoomsTab);
        QVERIFY(ana.calls()->exitShown());
        bob.calls()->exitPrivateRoom();
        QVERIFY(bob.toasted("Private ended, back to Lobby..."));
        QVERIFY(bob.inLobby());
        // The partner is told and the server deletes the room; the question
        // went with it.
        QVERIFY(ana.toasted("@bobbob left the private chat"));
        QVERIFY(ana.inLobby());
        QVERIFY(!ana.calls()->exitShown());
        QCOMPARE(ana.rig.screen(), QString("homeScreen"));
        // The room is gone with its call.
        QTRY_VERIFY(!m_stack->control({{"deleteRoom", address.section('/', -1)}}));
    }

    // An answer counts only for an invitation of the current chat
    // connection that has had none yet; the cool-down does not end it.
    void callAcceptedMovesOnlyForAnOpenInvitation() {
        Caller bob(*m_stack, "@bobbob");
        QVERIFY(bob.signIn());
        Caller ana(*m_stack, "@anaana");
        QVERIFY(ana.rig.signIn());
        Caller cid(*m_stack, "@cidcid");
        QVERIFY(cid.rig.signIn());
        Caller dan(*m_stack, "@dandan");
        QVERIFY(dan.rig.signIn());
        QVERIFY(dan.rig.inRoom("Lobby (4)"));
        const AmfValue crafted(PrivateCalls::generateRandomString());
        const auto answered = [&](const Caller& caller) {
            const bool handled =
                caller.home()->serverCalls()->invoke(wire::toClient::callAccepted, {crafted});
            return handled && caller.rig.main->changingRoom;
        };

        QVERIFY(!answered(ana));

        ana.call(bob);
        QTRY_VERIFY(bob.ringingFrom(ana));
        bob.calls()->decline();
        QVERIFY(ana.toasted("@bobbob rejected your call"));
        QVERIFY(!answered(ana));

        cid.call(bob);
        QTRY_VERIFY(bob.ringingFrom(cid));
        cid.home()->enterRoom("music");
        QVERIFY(cid.rig.inRoom("Music (1)"));
        QVERIFY(!answered(cid));
        bob.calls()->decline();

        dan.call(bob);
        QTRY_VERIFY(bob.ringingFrom(dan));
        QTRY_VERIFY_WITH_TIMEOUT(!dan.calls()->callTimeOut(), 2 * PrivateCalls::callTimeOutMs);
        bob.calls()->accept();
        QVERIFY(dan.inPrivateRoom());
        QVERIFY(bob.inPrivateRoom());
    }

    void invitationDroppedByTheCalleesRules_data() {
        QTest::addColumn<QString>("acceptCalls");
        QTest::addColumn<bool>("callerIgnored");
        QTest::addColumn<bool>("rings");
        QTest::newRow("calls on") << "on" << false << true;
        QTest::newRow("never stored") << "absent" << false << false;
        QTest::newRow("switched off") << "off" << false << false;
        QTest::newRow("caller ignored") << "on" << true << false;
    }

    void invitationDroppedByTheCalleesRules() {
        QFETCH(QString, acceptCalls);
        QFETCH(bool, callerIgnored);
        QFETCH(bool, rings);
        Caller ana(*m_stack, "@anaana");
        QVERIFY(ana.signIn());
        Caller bob(*m_stack, "@bobbob",
                   acceptCalls == "absent" ? std::nullopt : std::optional(acceptCalls == "on"));
        QVERIFY(bob.rig.signIn());
        QVERIFY(bob.rig.inRoom("Lobby (2)"));
        if (callerIgnored) {
            bob.rig.main->ignoredPPL.append(ana.deviceId());
        }

        ana.call(bob);
        QVERIFY(ana.reached(*m_stack, bob, "after the call"));
        QCOMPARE(bob.calls()->callerShown(), rings);
        QCOMPARE(bob.rig.main->incomingCall, rings);
        QCOMPARE(bob.played("callerid.mp3"), rings);
    }

    // Inside the private room each broadcasts under its device id, at once,
    // and plays the other's camera by device id.
    void eachWatchesTheOtherByDeviceId() {
        DevStack stack;
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        Caller ana(stack, "@anaana", true, true);
        QVERIFY(ana.signIn());
        Caller bob(stack, "@bobbob", true, true);
        QVERIFY(bob.rig.signIn());
        QVERIFY(bob.rig.inRoom("Lobby (2)"));
        ana.call(bob);
        QTRY_VERIFY(bob.ringingFrom(ana));
        bob.calls()->accept();
        QVERIFY(ana.inPrivateRoom());
        QVERIFY(bob.inPrivateRoom());

        for (const Caller* broadcaster : {&ana, &bob}) {
            broadcaster->home()->selectTab(HomeScreen::CameraTab);
            QVERIFY(!broadcaster->home()->camera()->warningShown());
            QVERIFY(broadcaster->home()->camera()->sendingCam());
        }
        for (const auto& [viewer, broadcaster] : {std::pair{&ana, &bob}, std::pair{&bob, &ana}}) {
            HomeScreen* home = viewer->home();
            home->selectTab(HomeScreen::UsersTab);
            const QString name = broadcaster->name();
            // The row, not only users_so, must show the camera: a tap reads the row.
            const auto rowStreaming = [&] {
                const int row = HomeVideo::rowOf(home, name);
                return row >= 0 && home->usersList()->model()->rows()[row].streaming;
            };
            QTRY_VERIFY_WITH_TIMEOUT(rowStreaming(), 10000);
            HomeVideo::Screen screen;
            home->player()->setVideoSink(&screen.sink);
            home->onUserClick(HomeVideo::rowOf(home, name));
            QVERIFY(home->player()->receivingVideo());
            QCOMPARE(home->player()->playedName(), broadcaster->deviceId());
            QCOMPARE(home->player()->shownName(), name);
            QVERIFY(screen.grows());
            home->player()->setVideoSink(nullptr);
        }
    }

    // One app alone: the answering bot takes the call and the declining
    // ones say no.
    void botsAnswer() {
        DevStack stack({"--no-media", "--bots", "4"});
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        Caller ana(stack, "@anaana");
        QVERIFY(ana.rig.signIn());
        QVERIFY(ana.rig.inRoom("Lobby (2)", 15000));

        Caller cid(stack, "@cidcid");
        QVERIFY(cid.rig.signIn());
        cid.home()->enterRoom("music");
        QVERIFY(cid.rig.inRoom("Music (2)"));
        cid.call("Marco");
        QVERIFY(cid.toasted("Marco rejected your call"));

        ana.home()->enterRoom("party");
        QVERIFY(ana.rig.inRoom("Party (2)"));
        ana.call("@Lukas");
        QVERIFY(ana.inPrivateRoom());
        QTRY_COMPARE(ana.roomUsers(), QStringList({"@Lukas", "@anaana"}));
        ana.calls()->endPrivateAlert();
        ana.calls()->exitPrivateRoom();
        QVERIFY(ana.inLobby());
    }
};

QTEST_MAIN(TestPrivateCalls)
#include "tst_private_calls.moc"
