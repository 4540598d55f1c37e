// The dev messaging server driven by our RTMP client over loopback: rooms,
// the two shared objects, relays between users, private calls, rejections
// and the admin controls.
#include "ChatClient.h"
#include "ChatWire.h"
#include "messaging/DevBots.h"
#include "messaging/MessagingServer.h"
#include "support/FfmpegTools.h"
#include "support/NginxRtmp.h"

#include <QJsonObject>
#include <QTest>

#include <memory>

using rtmp::AmfObject;
using rtmp::AmfValue;

// The data tables have columns of these types, and addColumn and QFETCH handle a column by its
// meta type.
Q_DECLARE_METATYPE(rtmp::AmfValue)
Q_DECLARE_METATYPE(rtmp::AmfObject)

namespace {
// Gives an empty list while no such call has come, so it can be polled with QTRY_COMPARE. A call
// without arguments looks the same, so tests of such a call check its count first.
QList<AmfValue> lastArguments(const ChatClient& client, const QString& name) {
    const auto calls = client.callsNamed(name);
    return calls.isEmpty() ? QList<AmfValue>{} : calls.constLast().arguments;
}

// The record is taken by value, so the caller's own copy keeps the field.
AmfObject without(AmfObject record, const QString& field) {
    record.remove(field);
    return record;
}
} // namespace

// Each test, and each row of a data table, gets a new server and connects its own ChatClients to
// it over loopback. What should arrive is polled with the QTRY macros. What should not arrive
// cannot be polled for, so those tests first run syncRoom(), which brings a later chat line
// through the same connection, and then compare counts. That chat line is itself an onChatMSG call
// and shows up in those counts.
class TestMessagingServer : public QObject {
    Q_OBJECT

    std::unique_ptr<MessagingServer> m_server;

    // Reads the port at the time of the call, so an address made before startServer() runs again
    // would point to the previous server.
    QString room(const QString& id) const {
        return QStringLiteral("rtmp://127.0.0.1:%1/chat/%2").arg(m_server->port()).arg(id);
    }
    // Private calls live under a different application name than the chat rooms, with the call's
    // id in the place of the room id.
    QString privateRoom(const QString& id) const {
        return QStringLiteral("rtmp://127.0.0.1:%1/private/%2").arg(m_server->port()).arg(id);
    }
    // Replaces any running server, so a test that needs other options calls this before its
    // clients enter. Port 0 lets the system pick a free port, which room() then reads back.
    // listen() reports success with an empty text.
    void startServer(const MessagingServer::Options& options = {}) {
        m_server = std::make_unique<MessagingServer>(options);
        const QString error = m_server->listen(0);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

private slots:
    void init() { startServer(); }
    // Runs after the test function has returned, so its local clients are gone before the server
    // is.
    void cleanup() { m_server.reset(); }

    // Follows the user count through two entries and a departure, in the three places it shows:
    // the currentRoomUsers call, the users object and the room list.
    void entryNamesTheRoomAndCountsFollowEveryChange() {
        ChatClient ana, bob;
        QVERIFY(ana.enter(room("lobby"), connectRecord("@ana", "dev-ana")));
        // Compared without polling: the room's name and the greeting have to be there by the time
        // enter() returns. The count is polled, as it may come later.
        QCOMPARE(lastArguments(ana, wire::toClient::setRoomNameAndID),
                 (QList<AmfValue>{"Lobby", "lobby"}));
        QCOMPARE(ana.count(wire::toClient::serverMSG), 1);
        QVERIFY(
            ana.callsNamed(wire::toClient::serverMSG)[0].arguments[0].toString().contains("@ana"));
        QTRY_COMPARE(lastArguments(ana, wire::toClient::currentRoomUsers), QList<AmfValue>{1.0});

        QVERIFY(bob.enter(room("lobby"), connectRecord("bob", "dev-bob")));
        QTRY_COMPARE(lastArguments(bob, wire::toClient::currentRoomUsers), QList<AmfValue>{2.0});
        QTRY_COMPARE(lastArguments(ana, wire::toClient::currentRoomUsers), QList<AmfValue>{2.0});
        QTRY_COMPARE(ana.users->data().size(), 2);
        QTRY_COMPARE(bob.users->data().size(), 2);
        // The client sent this value as myDeviceID; the server publishes it under the name
        // deviceID.
        QCOMPARE(bob.userRecord("@ana")["deviceID"].toString(), QString("dev-ana"));
        QTRY_COMPARE(ana.roomRecord("lobby")["roomUsers"].toNumber(), 2.0);

        // A user in another room sees the lobby's count in its own list.
        ChatClient cid;
        QVERIFY(cid.enter(room("music"), connectRecord("cid", "dev-cid")));
        QCOMPARE(lastArguments(cid, wire::toClient::setRoomNameAndID),
                 (QList<AmfValue>{"Music", "music"}));
        // A newcomer's list has to hold the lobby's 2 users as soon as enter() returns, while ana,
        // connected earlier, learns of the music room's user through a later update.
        QCOMPARE(cid.roomRecord("lobby")["roomUsers"].toNumber(), 2.0);
        QTRY_COMPARE(ana.roomRecord("music")["roomUsers"].toNumber(), 1.0);

        bob.leave();
        QTRY_COMPARE(lastArguments(ana, wire::toClient::currentRoomUsers), QList<AmfValue>{1.0});
        QTRY_COMPARE(ana.users->data().size(), 1);
        // Checks that the remaining record is the right one, which the size of 1 alone does not
        // tell.
        QVERIFY(ana.userRecord("bob").isUndefined());
        QTRY_COMPARE(cid.roomRecord("lobby")["roomUsers"].toNumber(), 1.0);
    }

    // Each row names one field of the published user record and the value that a connect record
    // should lead to. The two base records differ in the leading @ of the name: with it the user
    // counts as registered, without it as a guest.
    void userRecordFromConnectRecord_data() {
        QTest::addColumn<AmfObject>("record");
        QTest::addColumn<QString>("field");
        QTest::addColumn<AmfValue>("expected");

        const AmfObject account = connectRecord("@ana", "dev-ana");
        AmfObject guestMan = connectRecord("bob", "dev-bob");
        guestMan.set("myGender", "male");
        guestMan.set("safeCam", true);
        QTest::newRow("gender") << account << "gender" << AmfValue("female");
        QTest::newRow("male") << guestMan << "gender" << AmfValue("male");
        QTest::newRow("account is registered") << account << "userReg" << AmfValue(true);
        QTest::newRow("account is no guest") << account << "guestUser" << AmfValue(false);
        QTest::newRow("guest is not registered") << guestMan << "userReg" << AmfValue(false);
        QTest::newRow("guest") << guestMan << "guestUser" << AmfValue(true);
        QTest::newRow("safeCam given") << guestMan << "safeCam" << AmfValue(true);
        // A field left out of the connect record is published with a default, here false and for
        // likes 0, rather than being left undefined.
        QTest::newRow("safeCam absent") << account << "safeCam" << AmfValue(false);
        QTest::newRow("not streaming on entry") << account << "streaming" << AmfValue(false);
        QTest::newRow("likes") << account << "likes" << AmfValue(7.0);
        QTest::newRow("likes absent") << without(account, "likes") << "likes" << AmfValue(0.0);
        QTest::newRow("country code") << account << "myCountryCode" << AmfValue("IT");
        QTest::newRow("country") << account << "myCountry" << AmfValue("Italy");
        QTest::newRow("picture") << account << "myPicURL"
                                 << AmfValue("http://127.0.0.1/pics/dev-ana.png");
        QTest::newRow("device") << account << "deviceID" << AmfValue("dev-ana");
    }

    // Checks the field as seen by another user and by its owner, since each holds its own copy of
    // the shared object.
    void userRecordFromConnectRecord() {
        QFETCH(AmfObject, record);
        QFETCH(QString, field);
        QFETCH(AmfValue, expected);
        ChatClient watcher, user;
        QVERIFY(watcher.enter(room("lobby"), connectRecord("watcher", "dev-w")));
        QVERIFY(user.enter(room("lobby"), record));
        const QString name = record.value("UserName").toString();
        // The watcher was in the room first, so the new record reaches it as a later change and
        // has to be waited for.
        QTRY_VERIFY(!watcher.userRecord(name).isUndefined());
        QCOMPARE(watcher.userRecord(name)[field], expected);
        QCOMPARE(user.userRecord(name)[field], expected);
    }

    void roomListHoldsTheSeededRooms() {
        ChatClient ana;
        QVERIFY(ana.enter(room("lobby"), connectRecord("ana", "dev-ana")));
        const AmfValue lobby = ana.roomRecord("lobby");
        QCOMPARE(lobby["roomName"].toString(), QString("Lobby"));
        // The password field has three forms in this test: an empty text for the lobby, some text
        // for vip, and no field for staff.
        QCOMPARE(lobby["password"], AmfValue(""));
        QCOMPARE(lobby["autoRoom"], AmfValue(false));
        QVERIFY(!lobby["sortRoom"].isUndefined());
        QVERIFY(!ana.roomRecord("vip")["password"].toString().isEmpty());
        QVERIFY(ana.roomRecord("staff")["password"].isUndefined());
        // Tells a room without a password field from a room that is not in the list.
        QVERIFY(!ana.roomRecord("staff").isUndefined());
        QCOMPARE(ana.roomRecord("welcome")["autoRoom"], AmfValue(true));
        // The sort keys are text. Compared as text, 10 would come before 2, so whoever sorts by
        // them has to compare numbers.
        const QStringList sortKeys = {ana.roomRecord("music")["sortRoom"].toString(),
                                      ana.roomRecord("sports")["sortRoom"].toString(),
                                      ana.roomRecord("friends")["sortRoom"].toString()};
        QCOMPARE(sortKeys, (QStringList{"1", "2", "10"}));

        // The busy room's count is raised for lists and for those inside it.
        ChatClient bob;
        QVERIFY(bob.enter(room("party"), connectRecord("bob", "dev-bob")));
        // The 299 come on top of the users really inside: with bob that makes 300, both in ana's
        // room list and in the count sent to bob.
        m_server->setBusyUsers(299);
        QTRY_COMPARE(ana.roomRecord("party")["roomUsers"].toNumber(), 300.0);
        QTRY_COMPARE(lastArguments(bob, wire::toClient::currentRoomUsers), QList<AmfValue>{300.0});
    }

    void busyUsersOptionAppliesFromTheStart() {
        // The options hold the banned devices, none here, and the busy count. The party room then
        // shows 300 with nobody in it, while music stays at 0.
        startServer({{}, 300});
        ChatClient ana;
        QVERIFY(ana.enter(room("lobby"), connectRecord("ana", "dev-ana")));
        QCOMPARE(ana.roomRecord("party")["roomUsers"].toNumber(), 300.0);
        QCOMPARE(ana.roomRecord("music")["roomUsers"].toNumber(), 0.0);
    }

    // The relayed call carries more than was sent: the server adds the sender's name, device id
    // and picture, and turns the colour from a number into decimal text.
    void roomMessageReachesEveryoneInTheRoomOnly() {
        ChatClient ana, bob, cid;
        QVERIFY(ana.enter(room("lobby"), connectRecord("@ana", "dev-ana")));
        QVERIFY(bob.enter(room("lobby"), connectRecord("bob", "dev-bob")));
        QVERIFY(cid.enter(room("music"), connectRecord("cid", "dev-cid")));

        ana.connection.call(wire::toServer::onChatMSG, {"hello all", 16711680.0});
        const QList<AmfValue> expected = {"hello all", "@ana", "16711680", "dev-ana",
                                          "http://127.0.0.1/pics/dev-ana.png"};
        QTRY_COMPARE(lastArguments(bob, wire::toClient::onChatMSG), expected);
        // The sender gets its own message back as well, which syncRoom() relies on when the
        // sending client is among those waited for.
        QTRY_COMPARE(lastArguments(ana, wire::toClient::onChatMSG), expected);

        // The message has reached both lobby users by now. A copy relayed to the music room as
        // well would bring this count to 2.
        QVERIFY(syncRoom(cid, {&cid}));
        QCOMPARE(cid.count(wire::toClient::onChatMSG), 1); // only its own sync line
    }

    void roomMessageArguments_data() {
        QTest::addColumn<QList<AmfValue>>("sent");
        QTest::addColumn<QList<AmfValue>>("relayed"); // empty: nothing relayed
        const QString pic = "http://127.0.0.1/pics/dev-ana.png";
        QTest::newRow("colour as text")
            << QList<AmfValue>{"hi", 255.0} << QList<AmfValue>{"hi", "@ana", "255", "dev-ana", pic};
        // 16777216 is 2 to the power of 24, one more than the largest 24-bit colour, 16777215. The
        // message is still relayed, with the colour set to 0.
        QTest::newRow("colour out of range is black")
            << QList<AmfValue>{"hi", 16777216.0}
            << QList<AmfValue>{"hi", "@ana", "0", "dev-ana", pic};
        QTest::newRow("colour missing is black")
            << QList<AmfValue>{"hi"} << QList<AmfValue>{"hi", "@ana", "0", "dev-ana", pic};
        QTest::newRow("empty message") << QList<AmfValue>{"", 0.0} << QList<AmfValue>{};
        // A number in place of the message is not turned into text, as a colour would be; the
        // whole call is dropped.
        QTest::newRow("message not text") << QList<AmfValue>{42.0, 0.0} << QList<AmfValue>{};
        QTest::newRow("over-long message")
            << QList<AmfValue>{QString(1001, 'x'), 0.0} << QList<AmfValue>{};
    }

    // The sync line is a room message too, so bob has one chat call if the tested message was
    // dropped and two if it was relayed. The tested one was sent first on the same connection and
    // is therefore at index 0.
    void roomMessageArguments() {
        QFETCH(QList<AmfValue>, sent);
        QFETCH(QList<AmfValue>, relayed);
        ChatClient ana, bob;
        QVERIFY(ana.enter(room("lobby"), connectRecord("@ana", "dev-ana")));
        QVERIFY(bob.enter(room("lobby"), connectRecord("bob", "dev-bob")));
        ana.connection.call(wire::toServer::onChatMSG, sent);
        QVERIFY(syncRoom(ana, {&bob}));
        const auto chats = bob.callsNamed(wire::toClient::onChatMSG);
        if (relayed.isEmpty()) {
            QCOMPARE(chats.size(), 1);
        } else {
            QCOMPARE(chats.size(), 2);
            QCOMPARE(chats[0].arguments, relayed);
        }
    }

    // The rows also fix how the caller is identified to the receiver: by name for an ignore or a
    // like, by device id for a report, and by name, device id and picture for a private message or
    // an invitation.
    void callsReachOnlyTheNamedUser_data() {
        QTest::addColumn<QString>("clientCall");
        QTest::addColumn<QList<AmfValue>>("arguments");
        QTest::addColumn<QString>("serverCall");
        QTest::addColumn<QList<AmfValue>>("expected");
        const QString pic = "http://127.0.0.1/pics/dev-ana.png";
        QTest::newRow("private message")
            << wire::toServer::onPrivateChatMSG << QList<AmfValue>{"Psst 42 !", "@bob"}
            << wire::toClient::onPVChatMSG << QList<AmfValue>{"Psst 42 !", "@ana", "dev-ana", pic};
        QTest::newRow("ignore") << wire::toServer::IgnoUser << QList<AmfValue>{"@bob"}
                                << wire::toClient::ignoredMe << QList<AmfValue>{"@ana"};
        QTest::newRow("report") << wire::toServer::flagThis << QList<AmfValue>{"@bob"}
                                << wire::toClient::flagMe << QList<AmfValue>{"dev-ana"};
        QTest::newRow("like") << wire::toServer::likeUser << QList<AmfValue>{"@bob"}
                              << wire::toClient::likeMe << QList<AmfValue>{"@ana"};
        // The caller's name and device come from its connection, not from
        // what it claims.
        QTest::newRow("invitation")
            << wire::toServer::invite2PV << QList<AmfValue>{"@bob", "@cid", "dev-cid"}
            << wire::toClient::rec2PV << QList<AmfValue>{"@ana", "dev-ana", pic};
    }

    // Ana calls @bob; cid shares the room with them, and far has bob's name in another room. The
    // call has to reach the lobby's @bob once and none of the others, the caller included.
    void callsReachOnlyTheNamedUser() {
        QFETCH(QString, clientCall);
        QFETCH(QList<AmfValue>, arguments);
        QFETCH(QString, serverCall);
        QFETCH(QList<AmfValue>, expected);
        ChatClient ana, bob, cid, far;
        QVERIFY(ana.enter(room("lobby"), connectRecord("@ana", "dev-ana")));
        QVERIFY(bob.enter(room("lobby"), connectRecord("@bob", "dev-bob")));
        QVERIFY(cid.enter(room("lobby"), connectRecord("@cid", "dev-cid")));
        // Names are unique within a room and not across rooms, so the server has to look for the
        // named user in the caller's own room.
        QVERIFY(far.enter(room("music"), connectRecord("@bob", "dev-bob2")));

        ana.connection.call(clientCall, arguments);
        QTRY_COMPARE(bob.count(serverCall), 1);
        QCOMPARE(bob.callsNamed(serverCall)[0].arguments, expected);
        QVERIFY(syncRoom(ana, {&ana, &cid}));
        // Far needs a sync of its own, because a line sent by ana stays in the lobby and the wait
        // for it would run out.
        QVERIFY(syncRoom(far, {&far}));
        QCOMPARE(ana.count(serverCall), 0);
        QCOMPARE(cid.count(serverCall), 0);
        QCOMPARE(far.count(serverCall), 0);
    }

    // A call that names its own sender comes back to nobody.
    void callsNamingTheSenderReachNobody_data() {
        // The like is not among these rows; oneLikePerLiker covers a user who likes itself.
        QTest::addColumn<QString>("clientCall");
        QTest::addColumn<QList<AmfValue>>("arguments");
        QTest::addColumn<QString>("serverCall");
        QTest::newRow("private message")
            << wire::toServer::onPrivateChatMSG << QList<AmfValue>{"note to self", "@ana"}
            << wire::toClient::onPVChatMSG;
        QTest::newRow("ignore") << wire::toServer::IgnoUser << QList<AmfValue>{"@ana"}
                                << wire::toClient::ignoredMe;
        QTest::newRow("report") << wire::toServer::flagThis << QList<AmfValue>{"@ana"}
                                << wire::toClient::flagMe;
        QTest::newRow("invitation")
            << wire::toServer::invite2PV << QList<AmfValue>{"@ana", "@ana", "dev-ana"}
            << wire::toClient::rec2PV;
    }

    void callsNamingTheSenderReachNobody() {
        QFETCH(QString, clientCall);
        QFETCH(QList<AmfValue>, arguments);
        QFETCH(QString, serverCall);
        ChatClient ana, bob;
        QVERIFY(ana.enter(room("lobby"), connectRecord("@ana", "dev-ana")));
        QVERIFY(bob.enter(room("lobby"), connectRecord("@bob", "dev-bob")));
        ana.connection.call(clientCall, arguments);
        // There is no arrival to poll for here. Once the sync line is back, the call sent before
        // it on ana's connection has been dealt with.
        QVERIFY(syncRoom(ana, {&ana, &bob}));
        QCOMPARE(ana.count(serverCall), 0);
        QCOMPARE(bob.count(serverCall), 0);
    }

    // The name without a leading @ makes this user a guest. Its private message and its invitation
    // are dropped, while its ignore goes through.
    void guestsNeitherWritePrivatelyNorCall() {
        ChatClient guest, bob;
        QVERIFY(guest.enter(room("lobby"), connectRecord("guest", "dev-g")));
        QVERIFY(bob.enter(room("lobby"), connectRecord("@bob", "dev-bob")));
        guest.connection.call(wire::toServer::onPrivateChatMSG, {"hi", "@bob"});
        guest.connection.call(wire::toServer::invite2PV, {"@bob", "guest", "dev-g"});
        // Sent last on purpose: when this call reaches bob, the server has already been through
        // the two before it on the same connection.
        guest.connection.call(wire::toServer::IgnoUser, {"@bob"});
        QTRY_COMPARE(bob.count(wire::toClient::ignoredMe), 1);
        QVERIFY(syncRoom(guest, {&bob}));
        QCOMPARE(bob.count(wire::toClient::onPVChatMSG), 0);
        QCOMPARE(bob.count(wire::toClient::rec2PV), 0);
    }

    // The rows with a wrong value expect what the record held on entry: 7 likes from
    // connectRecord() and streaming false. Text is refused even where it reads like a fitting
    // value, such as "99" or "true".
    void ownerUpdatesItsRecord_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<AmfValue>("argument");
        QTest::addColumn<QString>("field");
        QTest::addColumn<AmfValue>("expected");
        QTest::newRow("likes") << wire::toServer::updateLikes << AmfValue(12.0) << "likes"
                               << AmfValue(12.0);
        QTest::newRow("negative likes ignored")
            << wire::toServer::updateLikes << AmfValue(-3.0) << "likes" << AmfValue(7.0);
        QTest::newRow("likes as text ignored")
            << wire::toServer::updateLikes << AmfValue("99") << "likes" << AmfValue(7.0);
        QTest::newRow("streaming")
            << wire::toServer::updateStatus << AmfValue(true) << "streaming" << AmfValue(true);
        QTest::newRow("status not boolean ignored")
            << wire::toServer::updateStatus << AmfValue("true") << "streaming" << AmfValue(false);
    }

    void ownerUpdatesItsRecord() {
        QFETCH(QString, call);
        QFETCH(AmfValue, argument);
        QFETCH(QString, field);
        QFETCH(AmfValue, expected);
        ChatClient ana, bob;
        QVERIFY(ana.enter(room("lobby"), connectRecord("@ana", "dev-ana")));
        QVERIFY(bob.enter(room("lobby"), connectRecord("@bob", "dev-bob")));
        ana.connection.call(call, {argument});
        // The record is read straight after the sync, without polling. This counts on the server
        // sending the changed record to bob before the chat line that follows it.
        QVERIFY(syncRoom(ana, {&bob}));
        QCOMPARE(bob.userRecord("@ana")[field], expected);
        // Bob's own record has to keep its entry value, which shows that the update went to the
        // caller's record and not to another in the room.
        QCOMPARE(bob.userRecord("@bob")[field], field == "likes" ? AmfValue(7.0) : AmfValue(false));
    }

    // Two changes sent back to back have to be applied in order. If the first one won, streaming
    // would stay true.
    void streamingFollowsTheLastStatus() {
        ChatClient ana, bob;
        QVERIFY(ana.enter(room("lobby"), connectRecord("@ana", "dev-ana")));
        QVERIFY(bob.enter(room("lobby"), connectRecord("@bob", "dev-bob")));
        ana.connection.call(wire::toServer::updateStatus, {true});
        ana.connection.call(wire::toServer::updateStatus, {false});
        QVERIFY(syncRoom(ana, {&bob}));
        QCOMPARE(bob.userRecord("@ana")["streaming"], AmfValue(false));
    }

    // Of the four likes sent, two count: ana's first and cid's. Ana's second is a repeat, and her
    // like for herself is dropped.
    void oneLikePerLiker() {
        ChatClient ana, bob, cid;
        QVERIFY(ana.enter(room("lobby"), connectRecord("@ana", "dev-ana")));
        QVERIFY(bob.enter(room("lobby"), connectRecord("@bob", "dev-bob")));
        QVERIFY(cid.enter(room("lobby"), connectRecord("@cid", "dev-cid")));
        ana.connection.call(wire::toServer::likeUser, {"@bob"});
        ana.connection.call(wire::toServer::likeUser, {"@bob"});
        cid.connection.call(wire::toServer::likeUser, {"@bob"});
        ana.connection.call(wire::toServer::likeUser, {"@ana"});
        QVERIFY(syncRoom(ana, {&ana, &bob}));
        QCOMPARE(bob.count(wire::toClient::likeMe), 2);
        QCOMPARE(ana.count(wire::toClient::likeMe), 0);
    }

    // Walks through a whole call: invitation, acceptance with a room id, both users moving to the
    // private room, a third one turned away, and the end when one side leaves.
    void privateCallFromInvitationToEnd() {
        ChatClient ana, bob, cid;
        QVERIFY(ana.enter(room("lobby"), connectRecord("@ana", "dev-ana")));
        QVERIFY(bob.enter(room("lobby"), connectRecord("@bob", "dev-bob")));
        QVERIFY(cid.enter(room("lobby"), connectRecord("@cid", "dev-cid")));

        const QString id = "P2P_abcdefghij0123456789";
        ana.connection.call(wire::toServer::invite2PV, {"@bob", "@ana", "dev-ana"});
        // Bob may answer once the invitation is there. The two use separate connections, so
        // without this wait the answer could overtake the invitation and be dropped as uninvited.
        QTRY_COMPARE(bob.count(wire::toClient::rec2PV), 1);
        bob.connection.call(wire::toServer::connectPVRoom, {"@ana", id});
        QTRY_COMPARE(lastArguments(ana, wire::toClient::callAccepted), QList<AmfValue>{id});

        // enter() closes the lobby connection first, so each caller leaves the lobby on its way
        // into the private room.
        QVERIFY(ana.enter(privateRoom(id), connectRecord("@ana", "dev-ana")));
        QVERIFY(bob.enter(privateRoom(id), connectRecord("@bob", "dev-bob")));
        // A private room has a fixed name; the id that bob chose when accepting comes as the
        // second argument.
        QCOMPARE(lastArguments(bob, wire::toClient::setRoomNameAndID),
                 (QList<AmfValue>{wire::privateRoomName, id}));
        QTRY_COMPARE(lastArguments(ana, wire::toClient::currentRoomUsers), QList<AmfValue>{2.0});
        QTRY_VERIFY(!ana.userRecord("@bob").isUndefined());
        // The list of public rooms has to be available inside a private room too.
        QVERIFY(ana.roomRecord("lobby")["roomName"] == AmfValue("Lobby"));

        // Nobody else gets into the call.
        ChatClient other;
        QVERIFY(!other.enter(privateRoom(id), connectRecord("@cid", "dev-cid")));
        // The wording is left open here; what matters is that the refusal carries a reason.
        QVERIFY(!other.rejectionText().isEmpty());

        bob.leave();
        QTRY_COMPARE(ana.count(wire::toClient::roomDeleted), 1);
        // Compared without polling once roomDeleted has come, so the server may not send this
        // message after it.
        QCOMPARE(ana.count(wire::toClient::serverMsg9), 1);
        QVERIFY(
            ana.callsNamed(wire::toClient::serverMsg9)[0].arguments[0].toString().contains("@bob"));
        ana.leave();
        // The id is used up when the call ends: not even one of its two users gets back in with
        // it.
        QVERIFY(!bob.enter(privateRoom(id), connectRecord("@bob", "dev-bob")));
    }

    // An answer to a call counts only while an invitation from that caller is open. The first half
    // answers without one; the second half answers a real one, with faulty answers before the
    // proper refusal.
    void answersReachOnlyAnInvitingCaller() {
        ChatClient ana, bob;
        QVERIFY(ana.enter(room("lobby"), connectRecord("@ana", "dev-ana")));
        QVERIFY(bob.enter(room("lobby"), connectRecord("@bob", "dev-bob")));
        const QString id = "P2P_abcdefghij0123456789";

        bob.connection.call(wire::toServer::connectPVRoom, {"@ana", id});
        bob.connection.call(wire::toServer::PVrejected, {"@ana", "@bob"});
        QVERIFY(syncRoom(bob, {&ana}));
        QCOMPARE(ana.count(wire::toClient::callAccepted), 0);
        QCOMPARE(ana.count(wire::toClient::rejectedPV), 0);
        ChatClient intruder;
        // The dropped acceptance must not have opened the private room either, so even bob's own
        // name and device do not get in.
        QVERIFY(!intruder.enter(privateRoom(id), connectRecord("@bob", "dev-bob")));

        ana.connection.call(wire::toServer::invite2PV, {"@bob", "@ana", "dev-ana"});
        QTRY_COMPARE(bob.count(wire::toClient::rec2PV), 1);
        // This id is a path to another room rather than a call id. It must not be passed on to
        // ana, and it must not use up the invitation, as a refusal still has to get through below.
        bob.connection.call(wire::toServer::connectPVRoom, {"@ana", "../chat/lobby"});
        bob.connection.call(wire::toServer::PVrejected, {"@ana", "@someone"});
        bob.connection.call(wire::toServer::PVrejected, {"@ana", "@bob"});
        QVERIFY(syncRoom(bob, {&ana}));
        QCOMPARE(ana.count(wire::toClient::callAccepted), 0);
        // Of the two refusals sent, one arrives, and it names bob himself and not the @someone he
        // claimed to be.
        QCOMPARE(ana.callsNamed(wire::toClient::rejectedPV).size(), 1);
        QCOMPARE(lastArguments(ana, wire::toClient::rejectedPV), QList<AmfValue>{"@bob"});
    }

    // The messages are compared word for word with the text the server sends along with the
    // rejection, so a change of wording there needs a change here.
    void rejections_data() {
        QTest::addColumn<QString>("roomId");
        QTest::addColumn<AmfObject>("record");
        QTest::addColumn<QString>("message");
        // The device differs from the one ana uses in rejections(), so it is the name alone that
        // clashes.
        QTest::newRow("name in use") << "lobby" << connectRecord("@ana", "dev-x")
                                     << "The name @ana is already in use in this room.";
        // This device is banned by the options that rejections() starts its server with; the
        // default options have no such entry.
        QTest::newRow("banned device") << "music" << connectRecord("zed", "dev-banned")
                                       << "This device is banned from the chat.";
        QTest::newRow("unknown room")
            << "nowhere" << connectRecord("zed", "dev-z") << "This room does not exist.";
        QTest::newRow("no name") << "lobby" << without(connectRecord("", "dev-z"), "UserName")
                                 << "A user name is needed to enter the chat.";
        // The function is called on the spot to build a record whose name is a number. It gets the
        // same answer as a record without a name.
        QTest::newRow("name not text") << "lobby" << [] {
            AmfObject r = connectRecord("", "dev-z");
            r.set("UserName", 5.0);
            return r;
        }() << "A user name is needed to enter the chat.";
        // The server sends this value as the reporter in its own flagMe verdicts, while a user's
        // report carries the user's device id. With this id, a user's report would look like one
        // from the server.
        QTest::newRow("device id of the server's own reports")
            << "lobby" << connectRecord("zed", "127.0.0.1")
            << "This device id cannot be used in the chat.";
        QTest::newRow("control character in name") << "lobby" << connectRecord("a\nb", "dev-z")
                                                   << "This user name cannot be used in the chat.";
    }

    void rejections() {
        QFETCH(QString, roomId);
        QFETCH(AmfObject, record);
        QFETCH(QString, message);
        // Replaces the server from init() to get the ban in place. It has to come first, since
        // room() takes its port from the current server.
        startServer({{"dev-banned"}, 0});
        ChatClient ana;
        // Takes the name that the first row then tries to use again; in the other rows ana is
        // merely present.
        QVERIFY(ana.enter(room("lobby"), connectRecord("@ana", "dev-ana")));
        ChatClient client;
        QVERIFY(!client.enter(room(roomId), record));
        QCOMPARE(client.rejectionText(), message);
        // The same name is welcome in another room.
        ChatClient elsewhere;
        QVERIFY(elsewhere.enter(room("music"), connectRecord("@ana", "dev-ana")));
    }

    // The control holds for a single connect. The first one uses it up and gets the given text as
    // its reason; the second, with the same name and device, gets in.
    void rejectNextTakesOneConnect() {
        ChatClient first, second;
        QVERIFY(m_server->applyControl({{"rejectNext", "Server full, come back later"}}).isEmpty());
        QVERIFY(!first.enter(room("lobby"), connectRecord("ana", "dev-ana")));
        QCOMPARE(first.rejectionText(), QString("Server full, come back later"));
        QVERIFY(second.enter(room("lobby"), connectRecord("ana", "dev-ana")));
    }

    // Covers the three sides of a deletion: users inside are told, the room goes from everyone's
    // list, and later entries are refused as for a room that never existed.
    void deletedRoomSendsItsUsersBackAndLeavesTheList() {
        ChatClient ana, bob;
        QVERIFY(ana.enter(room("lobby"), connectRecord("ana", "dev-ana")));
        QVERIFY(bob.enter(room("music"), connectRecord("bob", "dev-bob")));
        QVERIFY(m_server->applyControl({{"deleteRoom", "music"}}).isEmpty());
        QTRY_COMPARE(bob.count(wire::toClient::roomDeleted), 1);
        // Reads the call itself, since lastArguments() would also give an empty list if no call
        // had come.
        QCOMPARE(bob.callsNamed(wire::toClient::roomDeleted)[0].arguments, QList<AmfValue>{});
        QTRY_VERIFY(ana.roomRecord("music").isUndefined());
        // The list update alone does not show that ana was spared the call, so the sync comes
        // before the count is read.
        QVERIFY(syncRoom(ana, {&ana}));
        QCOMPARE(ana.count(wire::toClient::roomDeleted), 0);

        ChatClient late;
        QVERIFY(!late.enter(room("music"), connectRecord("cid", "dev-cid")));
        QCOMPARE(late.rejectionText(), QString("This room does not exist."));
        QVERIFY(bob.enter(room("lobby"), connectRecord("bob", "dev-bob")));
        // A list opened after the deletion has to lack the room too, not just one that was open
        // while it happened.
        QVERIFY(bob.roomRecord("music").isUndefined());
    }

    // The lobby is where users of a deleted room go, so it has to outlast its own deletion: its
    // users are sent out, but the room stays open and listed.
    void deletingTheLobbyKeepsIt() {
        ChatClient ana;
        QVERIFY(ana.enter(room("lobby"), connectRecord("ana", "dev-ana")));
        QVERIFY(m_server->applyControl({{"deleteRoom", "lobby"}}).isEmpty());
        QTRY_COMPARE(ana.count(wire::toClient::roomDeleted), 1);
        // Entering under the same name works only if the server has let go of the earlier entry;
        // otherwise the name would be in use.
        QVERIFY(ana.enter(room("lobby"), connectRecord("ana", "dev-ana")));
        QVERIFY(!ana.roomRecord("lobby").isUndefined());
    }

    // Here the server ends the connection and bob does not call leave(), so the room has to be
    // tidied up from the server's side: the count goes down and his record disappears.
    void droppedUserSeesClosedAndLeavesTheRoom() {
        ChatClient ana, bob;
        QVERIFY(ana.enter(room("lobby"), connectRecord("ana", "dev-ana")));
        QVERIFY(bob.enter(room("lobby"), connectRecord("bob", "dev-bob")));
        QVERIFY(m_server->applyControl({{"dropUser", "bob"}}).isEmpty());
        QTRY_VERIFY(bob.codes.contains("NetConnection.Connect.Closed"));
        QTRY_COMPARE(lastArguments(ana, wire::toClient::currentRoomUsers), QList<AmfValue>{1.0});
        QTRY_VERIFY(ana.userRecord("bob").isUndefined());
        // Dropping one user must leave the others in the room connected.
        QVERIFY(ana.connection.isConnected());
    }

    void broadcastsReachEveryRoom_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("serverCall");
        QTest::addColumn<QString>("argument");
        QTest::newRow("admin message")
            << "adminMessage" << wire::toClient::receiveAdminMessage << "maintenance at noon";
        QTest::newRow("server message")
            << "serverMessage" << wire::toClient::serverMSG << "be nice";
    }

    // One client sits in the lobby and one in another room, and both have to get the text.
    void broadcastsReachEveryRoom() {
        QFETCH(QString, control);
        QFETCH(QString, serverCall);
        QFETCH(QString, argument);
        ChatClient ana, bob;
        QVERIFY(ana.enter(room("lobby"), connectRecord("ana", "dev-ana")));
        QVERIFY(bob.enter(room("sports"), connectRecord("bob", "dev-bob")));
        QVERIFY(m_server->applyControl({{control, argument.toUtf8()}}).isEmpty());
        for (ChatClient* client : {&ana, &bob}) {
            // The last call is compared rather than the number of calls, because a client already
            // gets one serverMSG as its greeting on entry.
            QTRY_COMPARE(lastArguments(*client, serverCall), QList<AmfValue>{argument});
        }
    }

    // Both a user's report and the server's own verdict arrive as flagMe, and the argument tells
    // them apart: the reporter's device id for the first, a fixed loopback address for the second.
    void flagUserSendsTheServersVerdict() {
        ChatClient ana, bob;
        QVERIFY(ana.enter(room("lobby"), connectRecord("ana", "dev-ana")));
        QVERIFY(bob.enter(room("lobby"), connectRecord("bob", "dev-bob")));
        ana.connection.call(wire::toServer::flagThis, {"bob"});
        QTRY_COMPARE(bob.count(wire::toClient::flagMe), 1);
        QVERIFY(bob.callsNamed(wire::toClient::flagMe)[0].arguments[0] != AmfValue("127.0.0.1"));
        QVERIFY(m_server->applyControl({{"flagUser", "bob"}}).isEmpty());
        QTRY_COMPARE(bob.count(wire::toClient::flagMe), 2);
        QCOMPARE(lastArguments(bob, wire::toClient::flagMe), QList<AmfValue>{"127.0.0.1"});
    }

    // Reporters and likers made up by the stack; names may hold ':'.
    void scriptedReportsAndLikes() {
        ChatClient ana;
        QVERIFY(ana.enter(room("lobby"), connectRecord("a:na", "dev-ana")));
        // The value is split at its first colon, so 3:a:na means three reports on the user a:na.
        QVERIFY(
            m_server->applyControl({{"reportUser", "3:a:na"}, {"likeBurst", "2:a:na"}}).isEmpty());
        QTRY_COMPARE(ana.count("likeMe"), 2);
        QList<AmfValue> reporters;
        for (const auto& call : ana.callsNamed("flagMe")) {
            // Appending a list adds its elements, so this collects the arguments of all the
            // reports in one flat list. Three entries below therefore also mean one argument per
            // call.
            reporters.append(call.arguments);
        }
        QCOMPARE(reporters,
                 QList<AmfValue>({"dev-reporter-1", "dev-reporter-2", "dev-reporter-3"}));
        QCOMPARE(lastArguments(ana, "likeMe"), QList<AmfValue>{"DevFan2"});
    }

    // Each row is a control that cannot be carried out: an unknown target, a value that does not
    // parse, a key that does not exist or a count that is too high.
    void faultyControlChangesNothing_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("no such user") << "dropUser"
                                      << "nobody";
        QTest::newRow("no such room") << "deleteRoom"
                                      << "nowhere";
        QTest::newRow("busy count not a number") << "busyUsers"
                                                 << "many";
        QTest::newRow("unknown key") << "explode"
                                     << "now";
        QTest::newRow("reports without a count") << "reportUser"
                                                 << "ana";
        QTest::newRow("reports to nobody") << "reportUser"
                                           << "3:nobody";
        QTest::newRow("likes beyond the bound") << "likeBurst"
                                                << "1001:ana";
    }

    // A valid message is sent in the same control as the faulty entry, and the fault has to stop
    // both.
    void faultyControlChangesNothing() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        ChatClient ana;
        QVERIFY(ana.enter(room("lobby"), connectRecord("ana", "dev-ana")));
        const QString error =
            m_server->applyControl({{"adminMessage", "first"}, {key, value.toUtf8()}});
        QVERIFY(!error.isEmpty());
        QVERIFY(m_server->applyControl({{"adminMessage", "second"}}).isEmpty());
        // If the first message had gone out despite the error, ana would have two messages here
        // and not just the second.
        QTRY_COMPARE(ana.count(wire::toClient::receiveAdminMessage), 1);
        QCOMPARE(lastArguments(ana, wire::toClient::receiveAdminMessage),
                 QList<AmfValue>{"second"});
    }

    // Tries a name the server does not know and then one that exists only in the other direction,
    // from server to client. Neither may be relayed, change a record or cost the caller its
    // connection.
    void unknownCallChangesNothing() {
        ChatClient ana, bob;
        QVERIFY(ana.enter(room("lobby"), connectRecord("ana", "dev-ana")));
        QVERIFY(bob.enter(room("lobby"), connectRecord("bob", "dev-bob")));
        const auto before = bob.users->data();
        const qsizetype callsBefore = bob.calls.size();
        ana.connection.call("noSuchCall", {"bob"});
        ana.connection.call(wire::toClient::roomDeleted, {});
        QVERIFY(syncRoom(ana, {&bob}));
        QCOMPARE(bob.calls.size(), callsBefore + 1); // the sync line
        QCOMPARE(bob.users->data(), before);
        QVERIFY(ana.connection.isConnected());
    }

    void botsPopulateTheRoomsAndTalk() {
        DevBots bots(m_server->port(), 7, 20);
        bots.start();
        ChatClient ana;
        QVERIFY(ana.enter(room("lobby"), connectRecord("@ana", "dev-ana")));
        // Ana and the two bots of the lobby make three. The two are the @Giulia and @Kenji that
        // the speaker check below allows.
        QTRY_COMPARE(lastArguments(ana, wire::toClient::currentRoomUsers), QList<AmfValue>{3.0});
        const AmfValue kenji = ana.userRecord("@Kenji");
        QCOMPARE(kenji["gender"], AmfValue("male"));
        QCOMPARE(kenji["userReg"], AmfValue(true));
        QCOMPARE(kenji["safeCam"], AmfValue(true));
        // Without a media server nobody claims to be on camera.
        QCOMPARE(kenji["streaming"], AmfValue(false));
        QCOMPARE(ana.userRecord("@Giulia")["streaming"], AmfValue(false));
        QTRY_COMPARE(ana.roomRecord("music")["roomUsers"].toNumber(), 2.0);
        QTRY_VERIFY(ana.callsNamed(wire::toClient::onChatMSG).size() > 0);
        // The second argument of a relayed room message is the sender's name.
        const QString speaker =
            ana.callsNamed(wire::toClient::onChatMSG)[0].arguments[1].toString();
        QVERIFY2(speaker == "@Giulia" || speaker == "@Kenji", qPrintable(speaker));

        ana.connection.call(wire::toServer::invite2PV, {"@Kenji", "@ana", "dev-ana"});
        // A bot answers an invitation by refusing it, so a caller is not left waiting.
        QTRY_COMPARE(lastArguments(ana, wire::toClient::rejectedPV), QList<AmfValue>{"@Kenji"});

        // A bot whose room goes comes to the lobby, as a client does.
        QVERIFY(m_server->applyControl({{"deleteRoom", "music"}}).isEmpty());
        // Marco is not in the lobby while the music room exists, so his record appearing there
        // shows that he moved.
        QTRY_VERIFY(!ana.userRecord("Marco").isUndefined());
    }

    // A woman, a safe-cam man and a man without safe cam broadcast a test
    // picture with sound under their names, and say so to the room.
    void botsBroadcastOnceThereIsAMediaServer() {
        if (!haveFfmpeg() || !NginxRtmp::unavailableReason().isEmpty()) {
            QSKIP("ffmpeg and nginx-rtmp are installed by scripts/setup");
        }
        NginxRtmp nginx;
        QString error;
        QVERIFY2(nginx.start(&error), qPrintable(error));
        DevBots bots(m_server->port(), 8, 60000);
        // The order of the names is part of the check. The bot @Ana and the test's own guest ana
        // are different names and do not clash in a room.
        QCOMPARE(bots.broadcasters(), (QStringList{"@Giulia", "@Lukas", "@Kenji", "@Ana"}));
        bots.start();
        // Set after the bots have started, so they have to take up broadcasting while already
        // running.
        bots.setMediaServer(nginx.url("live"));
        ChatClient ana;
        QVERIFY(ana.enter(room("lobby"), connectRecord("ana", "dev-ana")));
        // Starting a broadcast takes longer than the usual poll allows, so the first check gets
        // ten seconds. Kenji's broadcast gets the normal time after that.
        QTRY_COMPARE_WITH_TIMEOUT(ana.userRecord("@Giulia")["streaming"], AmfValue(true), 10000);
        QTRY_COMPARE(ana.userRecord("@Kenji")["streaming"], AmfValue(true));

        // A broadcast is published under the user's name, @ included, so the name from the user
        // list is enough to find the stream.
        const StreamProbe probe = probeStream(nginx.url("live/@Kenji"), 20000);
        QVERIFY2(probe.finished, probe.errors.constData());
        QStringList codecs;
        for (const auto& stream : probe.streams) {
            codecs << stream.toObject()["codec_name"].toString();
        }
        // Sorted so that it does not matter whether the sound or the picture is listed first.
        codecs.sort();
        QCOMPARE(codecs, (QStringList{"aac", "h264"}));
    }
};

// Runs with a QCoreApplication: the sockets and the polling need an event loop, but nothing here
// draws.
QTEST_GUILESS_MAIN(TestMessagingServer)
#include "tst_messagingserver.moc"
