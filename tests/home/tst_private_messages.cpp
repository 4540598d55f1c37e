// Private messages between signed-in apps against the real dev stack:
// what goes out, what arrives, what is dropped, and the one panel.
#include "AssetPath.h"
#include "ChatLines.h"
#include "HomeRig.h"
#include "Moderation.h"
#include "PrivateMessages.h"
#include "ServerCalls.h"

#include <QTest>
#include <QTextDocument>

namespace {
// Renders the label as rich text and gives back what a reader would see. Markup typed by a user
// comes out with its tags only if the label holds it escaped; unescaped, "<b>happens</b>" would
// come back as "happens".
QString shown(const ChatLine& line) {
    QTextDocument document;
    document.setHtml(line.label);
    return document.toPlainText();
}

// acceptPrivateMessages as the profile may hold it.
enum Accept { Unset, Off, On };

// An account user as the login screen leaves one, with the settings'
// switches as given.
void signedInAccount(HomeRig& rig, Accept accept, bool soundsOn) {
    // Sets the flag directly, with no login request. Callers do this before signIn(), so the app
    // enters the room as an account and not as a guest.
    rig.main->authUser = true;
    rig.profiles.update([&](Profile& p) {
        // Keeps three states apart: Unset leaves the optional empty, while Off and On store false
        // and true.
        p.acceptPrivateMessages =
            accept == Unset ? std::nullopt : std::optional<bool>(accept == On);
        p.soundsOn = soundsOn;
    });
}

const QUrl pmSound = AssetPath::url(QStringLiteral("assets/sounds/pm.mp3"));
} // namespace

class TestPrivateMessages : public QObject {
    Q_OBJECT

    std::unique_ptr<DevStack> m_stack;

private slots:
    void initTestCase() {
        // One stack serves the whole class, and the rigs are locals of their tests. A count such
        // as "Lobby (1)" therefore holds only once the users of the test before have left the
        // room.
        m_stack = std::make_unique<DevStack>(QStringList{"--no-media"});
        QVERIFY2(m_stack->start(), qPrintable(m_stack->errorString()));
    }

    // Written in the panel, read in the other app's chat; the answer goes
    // back through the received line's author pop-up.
    void messagesCrossBothWays() {
        HomeRig ana(*m_stack, "@ana");
        HomeRig bob(*m_stack, "@bob");
        signedInAccount(ana, On, true);
        signedInAccount(bob, On, true);
        QVERIFY(ana.signIn());
        QVERIFY(bob.signIn());
        // Both counts must reach 2 before anything is sent, so that each app is known to be in the
        // room with the other.
        QVERIFY(ana.inRoom("Lobby (2)"));
        QVERIFY(bob.inRoom("Lobby (2)"));

        // Digits, capitals and a word of the word list go as typed.
        const QString typed = QStringLiteral("Call me at 0612 345, SHIT <b>happens</b>");
        // Starts away from the chat, so that the check of the current tab below shows that
        // openPanelFor() itself switches to it.
        ana.home()->tabHandler(HomeScreen::UsersTab);
        PrivateMessages* anaPM = ana.home()->privateMessages();
        QCOMPARE(anaPM->openPanelFor("@bob"), PrivateMessages::Opening::Opened);
        QCOMPARE(ana.home()->currentTab(), int(HomeScreen::ChatTab));
        QCOMPARE(anaPM->title(), QString("PM to @bob"));
        // sendPM() takes the text as an argument; the input is filled as well only so that its
        // clearing can be seen.
        anaPM->setInputText(typed);
        anaPM->sendPM(typed);
        QCOMPARE(anaPM->inputText(), QString());
        QVERIFY(anaPM->panelShown());
        // The sender's copy is in the cache as soon as sendPM() returns, hence no waiting. It is
        // marked by its "PM to" label, while isPM stays false and the device ID empty.
        const ChatLine copy = ana.main->MESSAGES_CACHE.constLast();
        QCOMPARE(shown(copy), "PM to @bob: " + typed);
        QCOMPARE(copy.fromWho, QString("@ana"));
        QCOMPARE(copy.deviceID, QString());
        QVERIFY(!copy.isPM);

        // The emptiness test must come first: constLast() may not be called on an empty list, and
        // Bob's cache can still be empty here.
        QTRY_VERIFY(!bob.main->MESSAGES_CACHE.isEmpty() &&
                    bob.main->MESSAGES_CACHE.constLast().isPM);
        const ChatLine received = bob.main->MESSAGES_CACHE.constLast();
        QCOMPARE(received.message, typed);
        QCOMPARE(shown(received), "@ana {PM}: " + typed);
        QCOMPARE(received.fromWho, QString("@ana"));
        QCOMPARE(received.deviceID, QString("dev-@ana"));
        QTRY_COMPARE(bob.home()->roomChat()->model()->lines().constLast().message, typed);
        // Comparing the whole list also proves that the sound played just once.
        QCOMPARE(bob.sounds.played, QList<QUrl>{pmSound});
        // The sender is not sent its own message back.
        QVERIFY(!ana.main->MESSAGES_CACHE.constLast().isPM);

        // The received message is the newest line, so its row is rowCount() - 1.
        bob.home()->roomChat()->model()->ignoreClicked(bob.home()->roomChat()->model()->rowCount() -
                                                       1);
        Moderation* bobModeration = bob.home()->moderation();
        QVERIFY(bobModeration->authorShown());
        QCOMPARE(bobModeration->authorName(), QString("@ana"));
        // For an account this closes the pop-up and opens the panel for the author; for a guest
        // the pop-up stays, as guestsAreAskedToLogIn() checks.
        bobModeration->sendPMToAuthor();
        QVERIFY(!bobModeration->authorShown());
        QCOMPARE(bob.home()->privateMessages()->recipient(), QString("@ana"));
        bob.home()->privateMessages()->sendPM("Hi Ana");
        // Ana's last line so far is her own copy with isPM false, so this waits for Bob's answer
        // and needs no check for an empty cache.
        QTRY_VERIFY(ana.main->MESSAGES_CACHE.constLast().isPM);
        QCOMPARE(shown(ana.main->MESSAGES_CACHE.constLast()), QString("@bob {PM}: Hi Ana"));
        // One sound in all: Bob's answer played it, and Ana's own sending played none.
        QCOMPARE(ana.sounds.played, QList<QUrl>{pmSound});
        QVERIFY(ana.main->alerts()->message().isEmpty());
    }

    // One bot of the dev stack answers, so that a single app can try both
    // directions.
    void theLobbysBotAnswers() {
        // A stack of its own, because the bot is a second occupant: the Lobby shows 2 with only
        // Ana signed in, which would upset the counts of the other tests.
        DevStack stack({"--no-media", "--bots", "1"});
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        HomeRig ana(stack, "@ana");
        signedInAccount(ana, On, false);
        QVERIFY(ana.signIn());
        QVERIFY(ana.inRoom("Lobby (2)"));
        QCOMPARE(ana.home()->privateMessages()->openPanelFor("@Giulia"),
                 PrivateMessages::Opening::Opened);
        ana.home()->privateMessages()->sendPM("Ciao Giulia");
        // Allows 10 seconds instead of the macro's default of 5, as the text has to reach the bot
        // and come back.
        QTRY_VERIFY_WITH_TIMEOUT(ana.cached("You wrote: Ciao Giulia"), 10000);
        QCOMPARE(ana.main->MESSAGES_CACHE.constLast().fromWho, QString("@Giulia"));
        QVERIFY(ana.main->MESSAGES_CACHE.constLast().isPM);
    }

    // onPVChatMSG as the server sends it, through the calls table.
    void receivingDrops_data() {
        // The first row meets every condition for a message to be shown. The other rows each
        // change one condition, so a failing row names the rule that broke.
        QTest::addColumn<bool>("idle");
        QTest::addColumn<bool>("ignored");
        QTest::addColumn<int>("accept");
        QTest::addColumn<bool>("shown");
        QTest::newRow("accepted") << false << false << int(On) << true;
        QTest::newRow("in the background") << true << false << int(On) << false;
        QTest::newRow("sender ignored") << false << true << int(On) << false;
        QTest::newRow("never saved settings") << false << false << int(Unset) << false;
        QTest::newRow("switched off") << false << false << int(Off) << false;
    }
    void receivingDrops() {
        QFETCH(bool, idle);
        QFETCH(bool, ignored);
        QFETCH(int, accept);
        // Inside this test the flag hides the function shown() declared at the top.
        QFETCH(bool, shown);
        HomeRig ana(*m_stack, "@ana");
        signedInAccount(ana, Accept(accept), true);
        QVERIFY(ana.signIn());
        QVERIFY(ana.inRoom("Lobby (1)"));
        if (ignored) {
            // People are ignored by device ID, not by name: this entry matches the third argument
            // of the call below.
            ana.main->ignoredPPL.append("dev-eve");
        }
        // Set only after sign-in and cleared right after the call, so that nothing but the message
        // meets an idle app.
        ana.main->APPisIdle = idle;
        const qsizetype cached = ana.main->MESSAGES_CACHE.size();
        // The call runs to its end before it returns, so the checks need no waiting. The arguments
        // go by position: text, sender, device ID, picture address.
        ana.home()->serverCalls()->invoke("onPVChatMSG",
                                          {"psst", "@eve", "dev-eve", "http://pics/eve.png"});
        ana.main->APPisIdle = false;
        QCOMPARE(ana.main->MESSAGES_CACHE.size(), cached + (shown ? 1 : 0));
        QCOMPARE(ana.sounds.played, shown ? QList<QUrl>{pmSound} : QList<QUrl>{});
        if (shown) {
            QCOMPARE(ana.main->MESSAGES_CACHE.constLast().picURL, QString("http://pics/eve.png"));
        }
    }

    // Switched on in the settings while the home screen is shown: the
    // next message counts.
    void settingReadAtEveryMessage() {
        HomeRig ana(*m_stack, "@ana");
        signedInAccount(ana, Off, false);
        QVERIFY(ana.signIn());
        QVERIFY(ana.inRoom("Lobby (1)"));
        // Of the two messages below only the second may count, so the cache grows by exactly one.
        // A switch read once at sign-in would drop both.
        const qsizetype cached = ana.main->MESSAGES_CACHE.size();
        ana.home()->privateMessages()->onPVChatMSG("one", "@eve", "dev-eve", "");
        ana.profiles.update([](Profile& p) { p.acceptPrivateMessages = true; });
        ana.home()->privateMessages()->onPVChatMSG("two", "@eve", "dev-eve", "");
        QCOMPARE(ana.main->MESSAGES_CACHE.size(), cached + 1);
        QCOMPARE(ana.main->MESSAGES_CACHE.constLast().message, QString("two"));
        // The accepted message is silent too, because soundsOn is false in this profile.
        QVERIFY(ana.sounds.played.isEmpty());
    }

    // Off the chat tab a message is cached silently and listed later.
    void noSoundOffTheChatTab() {
        HomeRig ana(*m_stack, "@ana");
        signedInAccount(ana, On, true);
        QVERIFY(ana.signIn());
        QVERIFY(ana.inRoom("Lobby (1)"));
        ana.home()->tabHandler(HomeScreen::UsersTab);
        ana.home()->privateMessages()->onPVChatMSG("later", "@eve", "dev-eve", "");
        QVERIFY(ana.sounds.played.isEmpty());
        ana.home()->tabHandler(HomeScreen::ChatTab);
        // Going back to the chat tab fills the list from the cache; the check after it shows that
        // this late listing plays no sound either.
        QCOMPARE(ana.home()->roomChat()->model()->lines().constLast().message, QString("later"));
        QVERIFY(ana.sounds.played.isEmpty());
    }

    // The rig never passes through signedInAccount(), so it stays a guest. The refusal shows in
    // three places: the returned value, the panel that stays closed and one alert with a single
    // button.
    void guestsAreAskedToLogIn() {
        HomeRig guest(*m_stack, "guest");
        QVERIFY(guest.signIn());
        QVERIFY(guest.inRoom("Lobby (1)"));
        QCOMPARE(guest.home()->privateMessages()->openPanelFor("@bob"),
                 PrivateMessages::Opening::LoginFirst);
        QVERIFY(!guest.home()->privateMessages()->panelShown());
        QCOMPARE(guest.main->alerts()->message(), QString("Please login first"));
        QCOMPARE(guest.main->alerts()->buttons().size(), 1);

        // The author pop-up stays for the guest to read the alert.
        guest.home()->moderation()->showIgnorePopUp("@bob", "dev-@bob", "");
        guest.home()->moderation()->sendPMToAuthor();
        QVERIFY(guest.home()->moderation()->authorShown());
        QVERIFY(!guest.home()->privateMessages()->panelShown());
    }

    // One panel: replaced by the next, kept across tabs and a room change
    // by tap, gone with a deleted room.
    void onePanelAndItsLife() {
        HomeRig ana(*m_stack, "@ana");
        signedInAccount(ana, On, false);
        QVERIFY(ana.signIn());
        QVERIFY(ana.inRoom("Lobby (1)"));
        PrivateMessages* pm = ana.home()->privateMessages();
        // A user's own name is turned down with a result of its own and opens nothing.
        QCOMPARE(pm->openPanelFor("@ana"), PrivateMessages::Opening::OwnName);
        QVERIFY(!pm->panelShown());

        QCOMPARE(pm->openPanelFor("@bob"), PrivateMessages::Opening::Opened);
        pm->dragBy(20, -40);
        // The drag is added to the starting place (0, PANEL_TOP), so (20, -40) gives (20,
        // PANEL_TOP - 40).
        QCOMPARE(pm->panelPosition(), QPointF(20, PrivateMessages::PANEL_TOP - 40));
        pm->setInputText("half written");
        // Opening for someone else starts afresh: the unsent text and the dragged position are
        // both dropped.
        pm->openPanelFor("@cid");
        QCOMPARE(pm->recipient(), QString("@cid"));
        QCOMPARE(pm->inputText(), QString());
        QCOMPARE(pm->panelPosition(), QPointF(0, PrivateMessages::PANEL_TOP));

        const int sentBefore = ana.main->MESSAGES_CACHE.size();
        // An empty text adds no copy to the cache and leaves the panel open.
        pm->sendPM("");
        QCOMPARE(ana.main->MESSAGES_CACHE.size(), sentBefore);
        QVERIFY(pm->panelShown());

        ana.home()->tabHandler(HomeScreen::UsersTab);
        ana.home()->tabHandler(HomeScreen::RoomsTab);
        QVERIFY(pm->panelShown());
        // Rooms are entered by key, "music", while the app shows the title, "Music (1)".
        ana.home()->enterRoom("music");
        QVERIFY(ana.inRoom("Music (1)"));
        QVERIFY(pm->panelShown());
        QCOMPARE(pm->recipient(), QString("@cid"));

        // The news of the deletion comes from the server, so the panel's end is awaited; the user
        // lands in the Lobby. This class never resets its shared stack, so mind tests added after
        // this one.
        QVERIFY(m_stack->control({{"deleteRoom", "music"}}));
        QTRY_VERIFY(!pm->panelShown());
        QVERIFY(ana.inRoom("Lobby (1)"));

        pm->openPanelFor("@cid");
        pm->removePanel();
        QVERIFY(!pm->panelShown());
    }
};

QTEST_MAIN(TestPrivateMessages)
#include "tst_private_messages.moc"
