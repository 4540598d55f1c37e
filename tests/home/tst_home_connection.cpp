/*
 * Drives the home screen of one to seven signed-in clients against a dev stack and checks what the
 * server's answers do to the title, tabs, lists, message cache and navigation. A test builds
 * HomeRig objects, signs them in, waits in inRoom for a title such as "Lobby (2)", and then acts
 * through the screen, through a handler called directly with serverCalls()->invoke, or through the
 * stack's control. What depends on the network is awaited with inRoom or the QTRY macros; plain
 * comparisons check effects that are in place as soon as a call returns. One stack serves the
 * tests, apart from the one that makes its own, so its settings and user counts carry over from
 * test to test.
 */
#include "ChatConnection.h"
#include "ChatLines.h"
#include "ChatWire.h"
#include "DevStack.h"
#include "HomeRig.h"
#include "HomeScreen.h"
#include "NavigationEvents.h"
#include "PrivateCalls.h"
#include "RoomsList.h"
#include "ServerCalls.h"
#include "UsersList.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using rtmp::AmfValue;

// Stands outside any namespace because the macro specialises a Qt template for the type.
Q_DECLARE_METATYPE(rtmp::AmfValue)

namespace {
// Label and message get the same text, so a check can find the line by either one; the other
// fields keep their defaults.
ChatLine cachedLine(const QString& text) {
    ChatLine line;
    line.label = text;
    line.message = text;
    return line;
}

} // namespace

// The home screen's chat connection and frame against the real dev stack,
// with two or three signed-in clients in the same rooms.
class TestHomeConnection : public QObject {
    Q_OBJECT

    std::unique_ptr<DevStack> m_stack;

private slots:
    // QtTest runs this once before the tests and runs none of them if it fails. The stack is made
    // here and not in a constructor, so that a failed start is reported with its reason.
    void initTestCase() {
        m_stack = std::make_unique<DevStack>(QStringList{"--no-media"});
        QVERIFY2(m_stack->start(), qPrintable(m_stack->errorString()));
    }

    void enteringShowsRoomNameCountAndSharedObjects() {
        HomeRig ana(*m_stack, "ana");
        QVERIFY(ana.signIn());
        // Must be read before inRoom waits: the title stays empty until the server has named the
        // room.
        QCOMPARE(ana.home()->roomTitle(), QString());
        QVERIFY(ana.inRoom("Lobby (1)"));
        QCOMPARE(ana.home()->roomTitleColor(), QColor(HomeScreen::titleColor));
        QCOMPARE(ana.home()->screenTitle(), QString("Lobby"));
        QVERIFY(ana.home()->chatConnection()->address().endsWith("/chat/lobby"));

        HomeRig bob(*m_stack, "bob");
        QVERIFY(bob.signIn());
        QVERIFY(bob.inRoom("Lobby (2)"));
        // Bob being in the room says nothing about ana, who learns the new count over her own
        // connection, so her title and user list are waited for separately.
        QTRY_COMPARE(ana.home()->roomTitle(), QString("Lobby (2)"));
        QTRY_COMPARE(ana.roomUsers(), QStringList({"ana", "bob"}));
        QTRY_VERIFY(ana.home()->chatConnection()->roomsSO()->data().size() >= 5);
        // Taken once into a local, so that cbegin and cend below belong to the same container.
        const auto rooms = ana.home()->chatConnection()->roomsSO()->data();
        QVERIFY(std::any_of(rooms.cbegin(), rooms.cend(),
                            [](const AmfValue& r) { return r["roomID"].toString() == "music"; }));
        QVERIFY(ana.toast.shown.isEmpty());
    }

    // The same threshold that marks a busy room in the rooms list.
    void titleTurnsBlueFrom300Users() {
        HomeRig ana(*m_stack, "ana");
        QVERIFY(ana.signIn());
        QVERIFY(ana.inRoom("Lobby (1)"));
        // The server adds these users to the real ones: 299 and ana make 300, the first count that
        // is busy. With 298 the title falls to 299 and takes its normal colour again while ana
        // stays in the room.
        QVERIFY(m_stack->control({{"busyUsers", "299"}}));
        ana.home()->enterRoom("party");
        QVERIFY(ana.inRoom("Party (300)"));
        QCOMPARE(ana.home()->roomTitleColor(), QColor(HomeScreen::busyTitleColor));
        QVERIFY(m_stack->control({{"busyUsers", "298"}}));
        QTRY_COMPARE(ana.home()->roomTitle(), QString("Party (299)"));
        QCOMPARE(ana.home()->roomTitleColor(), QColor(HomeScreen::titleColor));
        // The stack is shared, so the extra users have to go again; the adverts test expects
        // "Party (1)" with one client there.
        QVERIFY(m_stack->control({{"busyUsers", "0"}}));
    }

    // Counts as the server may send them; the title reads them the way the
    // rooms list does.
    void titleRule_data() {
        QTest::addColumn<double>("count");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("busy");
        QTest::newRow("299") << 299.0 << "Lobby (299)" << false;
        QTest::newRow("300") << 300.0 << "Lobby (300)" << true;
        // The fraction is cut off, not rounded: 299.9 reads as 299 and stays below the threshold.
        QTest::newRow("fraction below 300") << 299.9 << "Lobby (299)" << false;
        // A count below zero is shown as 0.
        QTest::newRow("negative") << -5.0 << "Lobby (0)" << false;
        // The number is capped at 10 to the power of 15 before it is turned into text, and it
        // still counts as busy.
        QTest::newRow("past every integer") << 1e300 << "Lobby (1000000000000000)" << true;
    }
    void titleRule() {
        QFETCH(double, count);
        QFETCH(QString, title);
        QFETCH(bool, busy);
        HomeRig ana(*m_stack, "ana");
        QVERIFY(ana.signIn());
        QVERIFY(ana.inRoom("Lobby (1)"));
        // Runs the handler for the server's call directly in the client, without a round trip, so
        // the title can be compared at once. It replaces the real count of 1.
        QVERIFY(ana.home()->serverCalls()->invoke(wire::toClient::currentRoomUsers, {count}));
        QCOMPARE(ana.home()->roomTitle(), title);
        QCOMPARE(ana.home()->roomTitleColor(),
                 QColor(busy ? HomeScreen::busyTitleColor : HomeScreen::titleColor));
        // A new room name discards the old room's count: even after 300 the title is the bare name
        // in the normal colour until the next count comes.
        QVERIFY(ana.home()->serverCalls()->invoke(wire::toClient::setRoomNameAndID,
                                                  {"Lobby", "lobby"}));
        QCOMPARE(ana.home()->roomTitle(), QString("Lobby"));
        QCOMPARE(ana.home()->roomTitleColor(), QColor(HomeScreen::titleColor));
    }

    // Changing rooms closes the old connection. That close must not be handled like a lost one,
    // which would lead to the login screen, so the test follows the change from both ana's and
    // bob's side.
    void roomChangeIsNotTakenForADrop() {
        HomeRig ana(*m_stack, "ana");
        HomeRig bob(*m_stack, "bob");
        QVERIFY(ana.signIn());
        QVERIFY(bob.signIn());
        // Two users in bob's title show that ana has been counted as well, so the later "Lobby
        // (1)" can come only from her leaving.
        QVERIFY(bob.inRoom("Lobby (2)"));
        ana.home()->tabHandler(HomeScreen::UsersTab);
        ana.main->MESSAGES_CACHE.append(cachedLine("from the lobby"));
        ana.home()->enterRoom("music");
        // From here to the room change count the checks run without waiting: enterRoom itself
        // raises the cover, selects the chat tab and empties the cache before the new connection
        // is up.
        QVERIFY(ana.main->changingRoom);
        QVERIFY(ana.home()->coverShown());
        QCOMPARE(ana.home()->screenTitle(), QString("Connecting..."));
        QCOMPARE(ana.home()->currentTab(), int(HomeScreen::ChatTab));
        QVERIFY(ana.main->MESSAGES_CACHE.isEmpty());
        // Entering the lobby at sign-in is not a room change; the first enterRoom makes the count
        // 1.
        QCOMPARE(ana.home()->roomChangeTimes(), 1);

        QVERIFY(ana.inRoom("Music (1)"));
        QCOMPARE(ana.main->roomID, std::optional<QString>("music"));
        QCOMPARE(ana.screen(), QString("homeScreen"));
        // The same home screen object stays in use through a room change. Leaving for another
        // screen and coming back makes a new one.
        QCOMPARE(ana.homesMade(), 1);
        QTRY_COMPARE(ana.roomUsers(), QStringList({"ana"}));
        QTRY_COMPARE(bob.home()->roomTitle(), QString("Lobby (1)"));
        QVERIFY(ana.toast.shown.isEmpty());
    }

    void roomDeletedGoesBackToTheLobby_data() {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("tab");
        // The tab is cast because a value in a row must have the type of its column, here int.
        QTest::newRow("from another room") << "sports"
                                           << "Sports (1)" << int(HomeScreen::UsersTab);
        QTest::newRow("in the lobby itself") << "lobby"
                                             << "Lobby (1)" << int(HomeScreen::UsersTab);
        // The chat tab stays selected, so the shown list is emptied directly.
        QTest::newRow("on the chat tab") << "lobby"
                                         << "Lobby (1)" << int(HomeScreen::ChatTab);
    }
    // Deleting the user's room takes the client to the lobby with a toast. If the deleted room is
    // the lobby, the client enters it anew, and that counts as a room change too.
    void roomDeletedGoesBackToTheLobby() {
        QFETCH(QString, room);
        QFETCH(QString, title);
        QFETCH(int, tab);
        HomeRig ana(*m_stack, "ana");
        QVERIFY(ana.signIn());
        QVERIFY(ana.inRoom("Lobby (1)"));
        if (room != "lobby") {
            ana.home()->enterRoom(room);
            QVERIFY(ana.inRoom(title));
        }
        ana.home()->tabHandler(tab);
        // Puts a recognisable line into the chat before the deletion, so that the loops below
        // would find it if the old room's lines were kept.
        QVERIFY(
            ana.home()->serverCalls()->invoke(wire::toClient::serverMSG, {"before the room went"}));
        // Read after the optional enterRoom, because that already counts: the sports row starts
        // from 1 and ends at 2, the lobby rows go from 0 to 1.
        const int changesBefore = ana.home()->roomChangeTimes();

        QVERIFY(m_stack->control({{"deleteRoom", room}}));
        // The one wait for the deletion to arrive. The checks after it rely on the room, cache and
        // tab having been changed by the time the toast is seen.
        QTRY_COMPARE(ana.toast.shown, QStringList({"Room deleted, back to Lobby..."}));
        // The room is set back at once, while the connection to the lobby is still to be awaited
        // with inRoom further down.
        QCOMPARE(ana.main->roomID, ana.main->lobbyID);
        // The old room's lines are gone; the lobby's welcome may already be in.
        for (const ChatLine& line : std::as_const(ana.main->MESSAGES_CACHE)) {
            QVERIFY(!line.label.contains("before the room went"));
        }
        for (const ChatLine& line : ana.home()->roomChat()->model()->lines()) {
            QVERIFY(!line.label.contains("before the room went"));
        }
        QCOMPARE(ana.home()->currentTab(), int(HomeScreen::ChatTab));
        QCOMPARE(ana.home()->roomChangeTimes(), changesBefore + 1);
        QVERIFY(ana.inRoom("Lobby (1)"));
        QVERIFY(ana.home()->chatConnection()->address().endsWith("/chat/lobby"));
        QCOMPARE(ana.screen(), QString("homeScreen"));
    }

    // The interstitial rules of the home screen, with the recording
    // service: the second room change preloads, the third shows what has
    // loaded; the camera views check does the same at its own counts.
    void advertsAtRoomChangesAndCameraViews() {
        HomeRig ana(*m_stack, "ana");
        QVERIFY(ana.signIn());
        QVERIFY(ana.inRoom("Lobby (1)"));
        QCOMPARE(ana.ads.calls.last(), QString("hideBanner"));
        ana.home()->enterRoom("party");
        QVERIFY(ana.inRoom("Party (1)"));
        // Party is change 1 and loads nothing, music is change 2 and preloads, friends is change 3
        // and shows the advert.
        QCOMPARE(ana.ads.count("loadInterstitial"), 0);
        ana.home()->enterRoom("music");
        QVERIFY(ana.inRoom("Music (1)"));
        QCOMPARE(ana.ads.count("loadInterstitial"), 1);
        QCOMPARE(ana.ads.count("showInterstitial"), 0);
        // The load is completed by hand, so that the third change finds an advert ready.
        ana.ads.finishInterstitialLoad();
        ana.home()->enterRoom("friends");
        QCOMPARE(ana.ads.count("showInterstitial"), 1);
        // Showing an advert starts the count of room changes again from 0.
        QCOMPARE(ana.home()->roomChangeTimes(), 0);
        QVERIFY(ana.inRoom("Friends (1)"));
        ana.ads.closeInterstitial();

        // Two taps on the own row are two camera views; the check at a
        // closed broadcast preloads from two and shows at CamViews.
        ana.home()->tabHandler(HomeScreen::UsersTab);
        // Ana is alone in the room, so the single row, index 0, is her own.
        QTRY_VERIFY(ana.home()->usersList()->model()->rows().size() == 1);
        ana.home()->onUserClick(0);
        ana.home()->onUserClick(0);
        QCOMPARE(ana.home()->player()->currentCamviews(), 2);
        // The first change since the reset, so it loads nothing itself: the load count goes from 1
        // to 2 through the camera views check below. The two views outlast the change of room.
        ana.home()->enterRoom("party");
        QVERIFY(ana.inRoom("Party (1)"));
        // Emitting the player's signal runs the check without a real broadcast having to end.
        emit ana.home()->player()->cameraViewsCheckDue();
        QCOMPARE(ana.ads.count("loadInterstitial"), 2);
        QCOMPARE(ana.ads.count("showInterstitial"), 1);
        ana.ads.finishInterstitialLoad();
        // Lowers the limit to the two views already counted, so the same check now shows the
        // advert instead of preloading one.
        ana.main->camViews = 2;
        emit ana.home()->player()->cameraViewsCheckDue();
        QCOMPARE(ana.ads.count("showInterstitial"), 2);
        QCOMPARE(ana.home()->player()->currentCamviews(), 0);
        // Entering party had made this 1. An advert shown for camera views clears the room changes
        // as well as the views, so the two counts do not bring adverts one right after the other.
        QCOMPARE(ana.home()->roomChangeTimes(), 0);
        ana.ads.closeInterstitial();

        // The user pop-up shows the banner, a new one every second
        // opening; its close button hides it and checks camera views,
        // preloading from three.
        ana.main->camViews = 9;
        // With the limit raised to 9, the three views below stay under it and can lead to a
        // preload but not to a show.
        ana.home()->tabHandler(HomeScreen::UsersTab);
        QTRY_VERIFY(ana.home()->usersList()->model()->rows().size() == 1);
        // Drops the calls recorded so far, so that the counts after the loop cover the pop-ups
        // alone.
        ana.ads.calls.clear();
        UserRow other;
        other.label = "@other";
        PrivateCalls* calls = ana.home()->privateCalls();
        // Each pass adds one view with a click on the own row, then opens and closes the pop-up
        // for another user. Closing after views 1 and 2 loads nothing, after view 3 it preloads.
        for (int views = 1; views <= 3; ++views) {
            ana.home()->onUserClick(0);
            emit ana.home()->userPopupAsked(other);
            calls->closePopup();
        }
        QCOMPARE(ana.ads.count("showBanner"), 3);
        // Three openings load one new banner, at the second; the first and third show the one
        // already there.
        QCOMPARE(ana.ads.count("loadBanner"), 1);
        QCOMPARE(ana.ads.count("hideBanner"), 3);
        QCOMPARE(ana.ads.calls.count("loadInterstitial"), 1);
        // The preload comes last because closing hides the banner before it checks the camera
        // views.
        QCOMPARE(ana.ads.calls.last(), QString("loadInterstitial"));
    }

    // A connection closed by the server, unlike a room change, ends the visit: the client goes to
    // the login screen without a toast and forgets its room, cached lines and call.
    void serverDropGoesToLogin() {
        HomeRig ana(*m_stack, "ana");
        QVERIFY(ana.signIn());
        QVERIFY(ana.inRoom("Lobby (1)"));
        ana.home()->enterRoom("friends");
        QVERIFY(ana.inRoom("Friends (1)"));
        ana.home()->tabHandler(HomeScreen::UsersTab);
        ana.main->MESSAGES_CACHE.append(cachedLine("kept until the drop"));
        // Room, tab, cache and call are all given values that differ from a fresh start, so the
        // checks after the drop see a real reset.
        ana.main->activeCall = true;

        QVERIFY(m_stack->control({{"dropUser", "ana"}}));
        QTRY_COMPARE(ana.screen(), QString("loginScreen"));
        QVERIFY(ana.main->MESSAGES_CACHE.isEmpty());
        QCOMPARE(ana.main->roomID, ana.main->lobbyID);
        QVERIFY(!ana.main->activeCall);
        QVERIFY(ana.toast.shown.isEmpty());

        // The next entry goes to the lobby.
        QVERIFY(ana.enter());
        // Ana was in friends when she was dropped; that room is not entered again.
        QVERIFY(ana.inRoom("Lobby (1)"));
    }

    void refusedConnectionsGoToLogin_data() {
        QTest::addColumn<bool>("rejected");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("longNotice");
        // Markup in the server's text stays text: the toast is plain.
        QTest::newRow("rejected") << true << "go <b>away</b> & stay" << true;
        // Without an answer from a server the client shows its own short notice, whereas the
        // server's text in the row above gets a long toast.
        QTest::newRow("failed") << false << "Connection failed, please try again" << false;
    }
    void refusedConnectionsGoToLogin() {
        QFETCH(bool, rejected);
        QFETCH(QString, notice);
        QFETCH(bool, longNotice);
        HomeRig ana(*m_stack, "ana");
        QVERIFY(ana.signIn());
        QVERIFY(ana.inRoom("Lobby (1)"));
        ana.home()->enterRoom("music");
        QVERIFY(ana.inRoom("Music (1)"));
        // Leaving for the settings closes the connection. Coming back opens a new one, and that is
        // the one to be refused.
        ana.home()->tabHandler(HomeScreen::SettingsTab);
        QCOMPARE(ana.screen(), QString("settingsScreen"));

        QTcpServer closed;
        if (rejected) {
            // Has to be set before the return to the home screen, as it applies to the next
            // connection made.
            QVERIFY(m_stack->control({{"rejectNext", notice}}));
        } else {
            // Listening lets the system pick a free port. Once the server is closed again nobody
            // answers there, so the connection fails quickly.
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            // The port has to be read before close, after which serverPort gives 0. The room's
            // name is appended to this base address.
            ana.main->rtmpURL = QString("rtmp://127.0.0.1:%1/chat/").arg(closed.serverPort());
            closed.close();
        }
        QVERIFY(ana.main->myNavigator->dispatch(navigation::complete));
        QTRY_COMPARE(ana.screen(), QString("loginScreen"));
        QCOMPARE(ana.toast.shown, QStringList{notice});
        QCOMPARE(ana.toast.longOnes, QList<bool>{longNotice});
        // The room was music before the refusal, so this is a real change back to the lobby.
        QCOMPARE(ana.main->roomID, ana.main->lobbyID);
        // The close that follows at once changes nothing more.
        QCOMPARE(ana.main->myNavigator->stack(),
                 QStringList({"loginScreen", "homeScreen", "loginScreen"}));
    }

    void leavingAndComingBackKeepsTheRoom_data() {
        QTest::addColumn<int>("way");
        QTest::addColumn<QString>("screen");
        QTest::newRow("settings tab") << 0 << "settingsScreen";
        QTest::newRow("map button") << 1 << "userMap";
        QTest::newRow("top users button") << 2 << "likesScreen";
    }
    // Leaving the home screen closes the connection but keeps the room and the cached lines in
    // main, from which the next home screen takes them up.
    void leavingAndComingBackKeepsTheRoom() {
        QFETCH(int, way);
        QFETCH(QString, screen);
        HomeRig ana(*m_stack, "ana");
        HomeRig bob(*m_stack, "bob");
        QVERIFY(ana.signIn());
        QVERIFY(bob.signIn());
        QVERIFY(ana.inRoom("Lobby (2)"));
        ana.home()->enterRoom("music");
        bob.home()->enterRoom("music");
        // Bob's title shows 2 once both are in music, so his count can be seen to fall when ana
        // leaves.
        QVERIFY(bob.inRoom("Music (2)"));
        ana.main->MESSAGES_CACHE.append(cachedLine("still here"));

        // Indexed by the "way" column, so the order must match the rows: 0 settings, 1 map, 2 top
        // users.
        const std::function<void(HomeScreen*)> leave[] = {
            [](HomeScreen* h) { h->tabHandler(HomeScreen::SettingsTab); },
            [](HomeScreen* h) { h->openMap(); },
            [](HomeScreen* h) { h->openTopUsers(); },
        };
        leave[way](ana.home());
        QCOMPARE(ana.screen(), screen);
        QVERIFY(ana.main->changingRoom);
        QTRY_COMPARE(bob.home()->roomTitle(), QString("Music (1)"));
        // Checked again after bob has seen ana go: by then her connection is closed, and the close
        // must not have sent her to the login screen.
        QCOMPARE(ana.screen(), screen);

        QVERIFY(ana.main->myNavigator->dispatch(navigation::complete));
        // Coming back makes a second home screen, so home() now gives another object, with an
        // empty title and the chat tab. A HomeScreen pointer taken earlier must not be used after
        // this.
        QCOMPARE(ana.homesMade(), 2);
        QCOMPARE(ana.home()->roomTitle(), QString());
        QCOMPARE(ana.home()->currentTab(), int(HomeScreen::ChatTab));
        QVERIFY(ana.inRoom("Music (2)"));
        QVERIFY(ana.home()->chatConnection()->address().endsWith("/chat/music"));
        // The cached line is shown again, with the server's greeting after it.
        const QList<ChatLine>& cache = ana.main->MESSAGES_CACHE;
        QVERIFY(std::any_of(cache.cbegin(), cache.cend(),
                            [](const ChatLine& l) { return l.message == "still here"; }));
        // The new screen's list starts from the cache and stays in step with it, so both have the
        // same number of lines.
        QCOMPARE(ana.home()->roomChat()->model()->rowCount(), int(cache.size()));
        QVERIFY(ana.toast.shown.isEmpty());
    }

    // What one user sends everyone in the room sees with the sender's name
    // and colour; a line held back by the word filter is shown to its
    // sender only and never cached.
    void roomMessagesBothWaysAndHeldBackLines() {
        HomeRig ana(*m_stack, "ana");
        HomeRig bob(*m_stack, "bob");
        QVERIFY(ana.signIn());
        QVERIFY(bob.signIn());
        QVERIFY(ana.inRoom("Lobby (2)"));
        QVERIFY(bob.inRoom("Lobby (2)"));
        // Two different colours, so that a line shown with the receiver's own colour instead of
        // the sender's would be noticed.
        ana.main->myColor = 0x0A8F3C;
        bob.main->myColor = 0xC0157A;
        // Searches from the end for the newest match and returns a copy, because the list passed
        // in may be a temporary that is gone after the call.
        const auto find = [](const QList<ChatLine>& lines, const QString& message) {
            const auto it = std::find_if(lines.crbegin(), lines.crend(), [&](const ChatLine& line) {
                return line.message == message;
            });
            return it == lines.crend() ? std::optional<ChatLine>() : std::optional<ChatLine>(*it);
        };
        const auto shown = [](const HomeRig& rig) {
            return rig.home()->roomChat()->model()->lines();
        };

        // The text is sent with capitals and arrives in lower case, so the searches below look for
        // "hello bob".
        ana.home()->roomChat()->sendMessage("Hello Bob");
        QTRY_VERIFY(find(bob.main->MESSAGES_CACHE, "hello bob"));
        QCOMPARE(find(bob.main->MESSAGES_CACHE, "hello bob")->fromWho, QString("ana"));
        QCOMPARE(find(bob.main->MESSAGES_CACHE, "hello bob")->fontColor,
                 std::optional<quint32>(0x0A8F3C));
        // The list takes new lines once per frame, after the cache.
        QTRY_VERIFY(find(shown(bob), "hello bob"));
        QTRY_VERIFY(find(ana.main->MESSAGES_CACHE, "hello bob"));

        bob.home()->roomChat()->sendMessage("hi ana");
        QTRY_VERIFY(find(ana.main->MESSAGES_CACHE, "hi ana"));
        QCOMPARE(find(ana.main->MESSAGES_CACHE, "hi ana")->fromWho, QString("bob"));
        QCOMPARE(find(ana.main->MESSAGES_CACHE, "hi ana")->fontColor,
                 std::optional<quint32>(0xC0157A));

        // Calling first() below needs a non-empty list.
        QVERIFY(!ana.main->badWords.isEmpty());
        const QString held = "you " + ana.main->badWords.first();
        // Looks in the label and not the message. The label holds markup, so the text is escaped
        // before it is searched for.
        const auto heldLines = [&held](const QList<ChatLine>& lines) {
            return std::count_if(lines.cbegin(), lines.cend(), [&](const ChatLine& line) {
                return line.label.contains(held.toHtmlEscaped());
            });
        };
        ana.home()->roomChat()->sendMessage(held);
        QTRY_COMPARE(heldLines(shown(ana)), 1);
        // The held line is marked by a device id of its own, which tells it from lines relayed by
        // the server.
        QCOMPARE(shown(ana).last().deviceID, QString(ChatLines::heldBackDeviceID));
        QCOMPARE(heldLines(ana.main->MESSAGES_CACHE), 0);
        // A message sent after it on the same connection arrives after it,
        // so once this one is in, the held line would have been too.
        ana.home()->roomChat()->sendMessage("still here");
        QTRY_VERIFY(find(bob.main->MESSAGES_CACHE, "still here"));
        QCOMPARE(heldLines(bob.main->MESSAGES_CACHE), 0);
        QCOMPARE(heldLines(shown(bob)), 0);
    }

    // In the background a like still counts, without its toast; the
    // messages that are dropped then are lost, not kept for later.
    void backgroundKeepsLikesAndLosesMessages() {
        HomeRig ana(*m_stack, "ana");
        HomeRig bob(*m_stack, "bob");
        HomeRig cid(*m_stack, "cid");
        QVERIFY(ana.signIn());
        QVERIFY(bob.signIn());
        QVERIFY(cid.signIn());
        QVERIFY(ana.inRoom("Lobby (3)"));
        ana.main->myNCObject.likes = 4;

        ana.main->APPisIdle = true;
        // The lobby's greeting may already be cached, so later sizes are compared with this number
        // and not with 0.
        const qsizetype cachedBefore = ana.main->MESSAGES_CACHE.size();
        // One connection keeps its order: the message is in before the like.
        bob.home()->chatConnection()->call(wire::toServer::onChatMSG,
                                           {"while you were away", 0x112233});
        bob.home()->chatConnection()->call(wire::toServer::likeUser, {"ana"});
        // The like was sent after the message, so once it has counted, 4 to 5, the message has
        // been handled too and the unchanged cache is proof that it was dropped.
        QTRY_COMPARE(ana.main->myNCObject.likes, std::optional<double>(5));
        QVERIFY(ana.toast.shown.isEmpty());
        QCOMPARE(ana.main->MESSAGES_CACHE.size(), cachedBefore);
        QCOMPARE(ana.home()->roomChat()->model()->rowCount(), int(cachedBefore));

        ana.main->APPisIdle = false;
        cid.home()->chatConnection()->call(wire::toServer::likeUser, {"ana"});
        QTRY_COMPARE(ana.main->myNCObject.likes, std::optional<double>(6));
        QCOMPARE(ana.toast.shown, QStringList{"cid \u2764"});
        bob.home()->chatConnection()->call(wire::toServer::onChatMSG, {"welcome back", 0x112233});
        // Exactly one line more: the message from the idle time is not delivered late together
        // with this one.
        QTRY_COMPARE(ana.main->MESSAGES_CACHE.size(), cachedBefore + 1);
        QCOMPARE(ana.main->MESSAGES_CACHE.last().message, QString("welcome back"));
    }

    // Every likeMe counts; the sixth sends the new count to the server,
    // which other users then read from ana's user record.
    void everyPhpCallNumberLikesTheCountIsSent() {
        // Six fans like ana in turn. Likes go from 1 to 6, while updateEvery5 goes from 1 to 5 and
        // returns to 0 with the sixth, when the count is sent.
        HomeRig ana(*m_stack, "ana");
        QVERIFY(ana.signIn());
        QVERIFY(ana.inRoom("Lobby (1)"));
        QCOMPARE(ana.main->phpCallNumber, 6.0);
        // Holds the fans until the test ends. They have to stay connected, as fan i expects ana,
        // the earlier fans and itself in the room, i + 2 users.
        std::vector<std::unique_ptr<HomeRig>> fans;
        for (int i = 0; i < 6; ++i) {
            fans.push_back(std::make_unique<HomeRig>(*m_stack, QString("fan%1").arg(i)));
            QVERIFY(fans.back()->signIn());
            QVERIFY(fans.back()->inRoom(QString("Lobby (%1)").arg(i + 2)));
            fans.back()->home()->chatConnection()->call(wire::toServer::likeUser, {"ana"});
            QTRY_COMPARE(ana.main->myNCObject.likes, std::optional<double>(i + 1));
            if (i < 5) {
                QCOMPARE(ana.main->updateEvery5, double(i + 1));
            }
        }
        // Despite the name, the counter restarts at phpCallNumber, which is 6 here.
        QCOMPARE(ana.main->updateEvery5, 0.0);
        // Reads the record through the first fan's connection, so the value must have gone through
        // the server. Without a record for ana it returns an empty value, and the QTRY below goes
        // on waiting.
        const auto anaRecord = [&] {
            for (const AmfValue& r : fans.front()->home()->chatConnection()->usersSO()->data()) {
                if (r["UserName"].toString() == "ana") {
                    return r;
                }
            }
            return AmfValue();
        };
        QTRY_COMPARE(anaRecord()["likes"].toNumber(), 6.0);
    }

    void privateRoomNameHoldsTheUserInTheCall() {
        HomeRig ana(*m_stack, "ana");
        QVERIFY(ana.signIn());
        QVERIFY(ana.inRoom("Lobby (1)"));
        HomeScreen* home = ana.home();
        QSignalSpy exitAsked(home, &HomeScreen::exitPrivateRoomAsked);
        // The room name alone puts the client in a call: the handler is run directly and ana's
        // connection stays in the lobby.
        QVERIFY(home->serverCalls()->invoke(wire::toClient::setRoomNameAndID,
                                            {wire::privateRoomName, "P2P_x"}));
        QVERIFY(ana.main->activeCall);

        home->tabHandler(HomeScreen::RoomsTab);
        QCOMPARE(home->currentTab(), int(HomeScreen::ChatTab));
        QCOMPARE(home->content(), HomeScreen::ChatContent);
        home->openTopUsers();
        home->tabHandler(HomeScreen::SettingsTab);
        // The rooms tab, the top users button and the settings tab each ask for the exit once
        // instead of leaving, so the tab, the screen and changingRoom stay as they were.
        QCOMPARE(exitAsked.size(), 3);
        QCOMPARE(ana.screen(), QString("homeScreen"));
        QCOMPARE(home->currentTab(), int(HomeScreen::ChatTab));
        QVERIFY(!ana.main->changingRoom);

        // Any close clears the call, one of a room change too.
        home->enterRoom("music");
        QVERIFY(ana.inRoom("Music (1)"));
        QVERIFY(!ana.main->activeCall);
    }

    // The lists read the current room's shared objects while their tab is
    // shown; a tap on a room decides between the chat tab and a room change.
    void listsFollowTheRoom() {
        // Its own stack: other tests delete rooms.
        DevStack stack({"--no-media"});
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        HomeRig ana(stack, "ana");
        HomeRig bob(stack, "bob");
        QVERIFY(ana.signIn());
        QVERIFY(bob.signIn());
        QVERIFY(ana.inRoom("Lobby (2)"));
        HomeScreen* home = ana.home();
        UsersList* users = home->usersList();
        RoomsList* rooms = home->roomsList();

        home->tabHandler(HomeScreen::UsersTab);
        // A list runs while its tab is open, and opening another tab stops it.
        QVERIFY(users->isRunning());
        QVERIFY(!rooms->isRunning());
        QTRY_COMPARE(users->model()->rowCount(), 2);
        QVERIFY(!home->listsBusy());

        home->tabHandler(HomeScreen::RoomsTab);
        QVERIFY(!users->isRunning());
        QVERIFY(rooms->isRunning());
        QStringList listed;
        // Read without waiting, since opening the tab fills the list at once from the shared
        // object already received.
        for (const RoomRow& row : rooms->model()->rows()) {
            listed.append(row.data);
        }
        // Sorted as text (10 before 2); password, no password field and
        // automatic rooms are not listed.
        QCOMPARE(listed, QStringList({"lobby", "music", "friends", "sports", "party"}));

        // Row 0 is the lobby, where ana already is, so the tap goes to the chat tab and leaves the
        // connection alone.
        home->onRoomClick(0);
        QCOMPARE(home->currentTab(), int(HomeScreen::ChatTab));
        QVERIFY(!ana.main->changingRoom);
        QVERIFY(!rooms->isRunning());

        home->tabHandler(HomeScreen::RoomsTab);
        // The names were collected in row order, so a position in them is also the row to tap:
        // sports is 3, music is 1.
        home->onRoomClick(int(listed.indexOf("sports")));
        QVERIFY(ana.main->changingRoom);
        QCOMPARE(home->currentTab(), int(HomeScreen::ChatTab));
        // The list stopped listening with the tap that changed rooms.
        home->onRoomClick(int(listed.indexOf("music")));
        QCOMPARE(ana.main->roomID, std::optional<QString>("sports"));
        QVERIFY(ana.inRoom("Sports (1)"));
        QTRY_COMPARE(bob.home()->roomTitle(), QString("Lobby (1)"));

        home->tabHandler(HomeScreen::UsersTab);
        // The same list object now reads the users of the new connection, where bob does not
        // appear.
        QTRY_COMPARE(users->model()->rowCount(), 1);
        QCOMPARE(users->model()->rows().first().label, QString("ana"));
        // Leaving the screen stops the refresh.
        home->openMap();
        QVERIFY(!users->isRunning());
    }

    // The flags preference is read whenever the users tab opens, so a change
    // made meanwhile (the settings screen's switch) shows on the next visit.
    void flagsPreferenceShowsOnTheNextVisitOfTheUsersTab() {
        HomeRig ana(*m_stack, "ana");
        ana.main->myNCObject.myCountryCode = QStringLiteral("it");
        QVERIFY(ana.signIn());
        HomeScreen* home = ana.home();
        // Gives three different answers: nullopt while ana has no row, an empty string when the
        // row has no flag, otherwise the flag's source. The waits below are for the row, and the
        // flag is checked afterwards.
        const auto anaFlag = [home]() -> std::optional<QString> {
            const UsersModel* model = home->usersList()->model();
            for (int row = 0; row < model->rowCount(); ++row) {
                if (model->rows().at(row).label == "ana") {
                    return model->index(row).data(UsersModel::FlagSourceRole).toString();
                }
            }
            return std::nullopt;
        };
        home->tabHandler(HomeScreen::UsersTab);
        QTRY_VERIFY(anaFlag());
        QVERIFY(!anaFlag()->isEmpty());

        ana.profiles.update([](Profile& p) { p.showFlags = false; });
        // The detour over the chat tab is needed because the preference is read when the users tab
        // opens.
        home->tabHandler(HomeScreen::ChatTab);
        home->tabHandler(HomeScreen::UsersTab);
        QTRY_VERIFY(anaFlag());
        QCOMPARE(*anaFlag(), QString());
    }

    void tabChanges() {
        HomeRig ana(*m_stack, "ana");
        QVERIFY(ana.signIn());
        HomeScreen* home = ana.home();
        QCOMPARE(home->currentTab(), int(HomeScreen::ChatTab));
        QCOMPARE(home->content(), HomeScreen::ChatContent);
        QVERIFY(home->chatArea());
        QVERIFY(home->backgroundShown());

        QSignalSpy content(home, &HomeScreen::contentChanged);
        QSignalSpy tabs(home, &HomeScreen::currentTabChanged);
        // Selecting the tab that is already open emits neither signal.
        home->tabHandler(HomeScreen::ChatTab);
        QCOMPARE(content.size(), 0);
        QCOMPARE(tabs.size(), 0);

        home->tabHandler(HomeScreen::UsersTab);
        QVERIFY(!home->chatArea());
        QCOMPARE(home->content(), HomeScreen::UsersContent);
        home->tabHandler(HomeScreen::RoomsTab);
        QCOMPARE(home->content(), HomeScreen::RoomsContent);
        // The camera tab becomes the current one although its content is the chat, so this counts
        // as a tab change.
        home->tabHandler(HomeScreen::CameraTab);
        QVERIFY(home->camera()->warningShown());
        // The chat stays under the warning.
        QCOMPARE(home->content(), HomeScreen::ChatContent);
        // The background stays under the other tabs.
        QVERIFY(home->backgroundShown());
        home->camera()->declineWarning();
        QVERIFY(home->chatArea());
        QCOMPARE(home->content(), HomeScreen::ChatContent);
        // Users, rooms, camera, and back to chat when the warning is declined; the first tap on
        // the open chat tab did not count.
        QCOMPARE(tabs.size(), 4);
    }

    // The administrator's message goes to the log only.
    void adminMessageShowsNothing() {
        HomeRig ana(*m_stack, "ana");
        QVERIFY(ana.signIn());
        QVERIFY(ana.inRoom("Lobby (1)"));
        // Must come before the message is sent. QtTest fails the test if exactly this text is not
        // logged, so the line also checks that the markup reaches the log unchanged.
        QTest::ignoreMessage(QtInfoMsg, "admin message: maintenance <at> noon");
        QVERIFY(m_stack->control({{"adminMessage", "maintenance <at> noon"}}));
        // The server calls in order: once bob's arrival is counted, the
        // message has been handled.
        HomeRig bob(*m_stack, "bob");
        QVERIFY(bob.signIn());
        QVERIFY(ana.inRoom("Lobby (2)"));
        QVERIFY(ana.toast.shown.isEmpty());
        QCOMPARE(ana.screen(), QString("homeScreen"));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestHomeConnection)
#include "tst_home_connection.moc"
