// Our client and our server role against each other on loopback.
#include "NetConnection.h"
#include "RemoteClient.h"
#include "RtmpServer.h"
#include "ServerConnection.h"
#include "ServerSharedObject.h"
#include "SharedObject.h"
#include "support/RecordingRtmpServer.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace rtmp;

// Makes AmfValue usable inside a QVariant. The macro has to stand at global scope, hence the
// qualified type name.
Q_DECLARE_METATYPE(rtmp::AmfValue)

namespace {
using Call = RecordingRtmpServer::Call;

// Sender and expected value both come from this function, so a test can compare the received
// record as a whole. Its fields cover a string, a number and a boolean.
AmfObject record(const QString& name) {
    AmfObject o;
    o.set("UserName", name);
    o.set("myAge", 18.0);
    o.set("safeCam", true);
    return o;
}

// One client with its status log and a client object that records calls.
struct Client {
    NetConnection connection;
    RemoteClient handlers;
    QStringList codes;
    QList<AmfValue> infos;
    QList<Call> calls;

    // The handlers are in place before any test connects, so no early call is missed. A name left
    // out of the list gets no handler and never shows up in calls. The lambdas capture this, so a
    // Client has to stay at its address while it is in use.
    explicit Client(const QStringList& handled = {"serverMSG", "onChatMSG", "setRoomNameAndID"}) {
        connection.setClient(&handlers);
        for (const QString& name : handled) {
            // The name is captured by value because the loop's reference may not outlive the
            // constructor, while the handler does.
            handlers.on(name, [this, name](const QList<AmfValue>& args) {
                calls.append({name, args});
            });
        }
        // Both lists grow together, so infos[i] always belongs to codes[i].
        QObject::connect(&connection, &NetConnection::status,
                         [this](const QString& code, const AmfValue& info) {
                             codes.append(code);
                             infos.append(info);
                         });
    }
};
} // namespace

class TestClientServer : public QObject {
    Q_OBJECT

private slots:
    void connectCarriesCommandObjectAndRecord() {
        RecordingRtmpServer server;
        Client client;
        QVERIFY(client.connection.connect(server.url("chat/lobby"), {AmfValue(record("ana"))}));
        // QTRY_COMPARE runs the event loop while it polls, which lets the sockets make progress; a
        // plain QCOMPARE here would look before any answer could arrive.
        QTRY_COMPARE(client.codes, QStringList{"NetConnection.Connect.Success"});
        QVERIFY(client.connection.isConnected());
        QCOMPARE(client.infos[0]["code"].toString(), QString("NetConnection.Connect.Success"));

        QCOMPARE(server.connections.size(), 1);
        ServerConnection* seen = server.connections[0];
        QCOMPARE(seen->app(), QString("chat/lobby"));
        QCOMPARE(seen->tcUrl(), server.url("chat/lobby"));
        const AmfValue object = seen->commandObject();
        // The fallback of -1 keeps a missing or non-numeric field from passing as encoding 0.
        QCOMPARE(object["objectEncoding"].toNumber(-1), 0.0);
        QCOMPARE(object["fpad"].isBool(), true);
        // From here on only presence and type are checked, so the client may change the values it
        // announces without breaking this test.
        QVERIFY(!object["flashVer"].toString().isEmpty());
        QVERIFY(object["capabilities"].isNumber());
        QVERIFY(object["audioCodecs"].isNumber());
        QVERIFY(object["videoCodecs"].isNumber());
        QVERIFY(object["videoFunction"].isNumber());
        // The record travels as an extra argument after the command object, so exactly one
        // argument is expected beside it.
        QCOMPARE(seen->connectArguments().size(), 1);
        QVERIFY(seen->connectArguments()[0] == AmfValue(record("ana")));
    }

    void callsBothWays() {
        RecordingRtmpServer server;
        Client client;
        client.connection.connect(server.url("chat/lobby"));
        QTRY_VERIFY(client.connection.isConnected());

        client.connection.call("onChatMSG", {"hi there", 16711680.0});
        QTRY_COMPARE(server.calls.size(), 1);
        QCOMPARE(server.calls[0].name, QString("onChatMSG"));
        QVERIFY(server.calls[0].arguments == (QList<AmfValue>{"hi there", 16711680.0}));

        ServerConnection* seen = server.connections[0];
        // The unhandled call goes first on purpose. Once the two later calls have arrived it must
        // have been processed too, so a count of 2 shows that it was skipped without holding up or
        // ending the stream.
        seen->call("noSuchCall", {"ignored"});
        seen->call("setRoomNameAndID", {"Lobby", "lobby"});
        seen->call("serverMSG", {"welcome"});
        QTRY_COMPARE(client.calls.size(), 2);
        QCOMPARE(client.calls[0].name, QString("setRoomNameAndID"));
        QVERIFY(client.calls[0].arguments == (QList<AmfValue>{"Lobby", "lobby"}));
        QCOMPARE(client.calls[1].name, QString("serverMSG"));
        // Neither the unknown call nor the others may add a status code.
        QCOMPARE(client.codes, QStringList{"NetConnection.Connect.Success"});
    }

    void callWithResult() {
        RecordingRtmpServer server;
        Client client;
        client.connection.connect(server.url("chat/lobby"));
        QTRY_VERIFY(client.connection.isConnected());
        bool answered = false;
        // The callback stores ok rather than plain true, so an error answer leaves answered false
        // and the wait below times out.
        client.connection.call("ping", {}, [&](bool ok, const QList<AmfValue>&) { answered = ok; });
        QTRY_VERIFY(answered);
    }

    void rejectionCarriesMessage() {
        RecordingRtmpServer server;
        // The hook has to be set before the client connects, since it decides the answer to that
        // connect.
        server.onConnect = [](ServerConnection* c) {
            c->reject(QStringLiteral("Name already in use"));
        };
        Client client;
        client.connection.connect(server.url("chat/lobby"), {AmfValue(record("ana"))});
        // A refusal gives two codes in this order and no Success before them. The server's text
        // comes with the first one, which is why infos[0] is read below.
        QTRY_COMPARE(client.codes, (QStringList{"NetConnection.Connect.Rejected",
                                                "NetConnection.Connect.Closed"}));
        QCOMPARE(client.infos[0]["application"]["msg"].toString(), QString("Name already in use"));
        QVERIFY(!client.connection.isConnected());
    }

    void failures_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("nothing listening") << "refused";
        QTest::newRow("closed before an answer") << "dropped";
        QTest::newRow("no rtmp handshake") << "silent";
        QTest::newRow("not an rtmp address") << "address";
    }

    // Each row sets up another way for connect to go wrong, and all of them must end in the same
    // single code.
    void failures() {
        QFETCH(QString, kind);
        RecordingRtmpServer server;
        QTcpServer plainTcp; // accepts and then says nothing
        QVERIFY(plainTcp.listen(QHostAddress::LocalHost));
        QString url = server.url("chat/lobby");
        if (kind == "refused") {
            QTcpServer probe;
            // Listening briefly yields a port number that was free a moment ago. It is read before
            // close(), because a QTcpServer that no longer listens reports port 0.
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            url = QStringLiteral("rtmp://127.0.0.1:%1/chat").arg(probe.serverPort());
            probe.close();
        } else if (kind == "dropped") {
            // The server drops the client at the point where it would answer the connect. As no
            // Success came before, this has to count as Failed, not as Closed.
            server.onConnect = [](ServerConnection* c) { c->close(); };
        } else if (kind == "silent") {
            url = QStringLiteral("rtmp://127.0.0.1:%1/chat").arg(plainTcp.serverPort());
            QObject::connect(&plainTcp, &QTcpServer::newConnection, [&] {
                QTcpSocket* s = plainTcp.nextPendingConnection();
                // Whatever the client sends is answered with 3073 bytes, which is 1 + 2 * 1536,
                // the full length of a server's handshake reply. The first byte, 6, stands where
                // the version belongs, so the client has enough data and must refuse it for its
                // content.
                QObject::connect(s, &QTcpSocket::readyRead,
                                 [s] { s->write(QByteArray(3073, '\x06')); });
            });
        } else {
            url = "http://127.0.0.1/chat";
        }
        Client client;
        // Only the address that is not rtmp makes connect() return false. The other three rows
        // return true and fail later, but the status code is expected in all four.
        QCOMPARE(client.connection.connect(url), kind != "address");
        QTRY_COMPARE(client.codes, QStringList{"NetConnection.Connect.Failed"});
        // The extra 50 ms give a second code, such as a trailing Closed, time to appear before the
        // list is compared again.
        QTest::qWait(50);
        QCOMPARE(client.codes, QStringList{"NetConnection.Connect.Failed"});
    }

    void endsAreReportedOnBothSides_data() {
        QTest::addColumn<QString>("who");
        QTest::newRow("server drops") << "server";
        QTest::newRow("client closes") << "client";
    }

    void endsAreReportedOnBothSides() {
        QFETCH(QString, who);
        RecordingRtmpServer server;
        Client client;
        client.connection.connect(server.url("chat/lobby"));
        QTRY_VERIFY(client.connection.isConnected());
        // The QPointer turns null when the server deletes the connection object, which the test
        // waits for below. A raw pointer could not show that.
        QPointer<ServerConnection> seen = server.connections[0];
        // The spy has to exist before either side closes, or it could miss the signal.
        QSignalSpy gone(seen.data(), &ServerConnection::disconnected);
        if (who == "server") {
            seen->close();
        } else {
            client.connection.close();
        }
        // Whichever side ends it, the client sees the same two codes, and the server side signals
        // exactly once and then deletes its object.
        QTRY_COMPARE(client.codes, (QStringList{"NetConnection.Connect.Success",
                                                "NetConnection.Connect.Closed"}));
        QTRY_COMPARE(gone.size(), 1);
        QTRY_VERIFY(!seen);
        QVERIFY(!client.connection.isConnected());
    }

    // A reader that wants input only at certain times holds it: calls that
    // arrive one by one meanwhile wait, then come all at once, in order,
    // before takeInput() returns; after it, input flows as before.
    void heldInputComesWhenTaken() {
        RecordingRtmpServer server;
        Client client;
        client.connection.connect(server.url("chat/lobby"));
        QTRY_VERIFY(client.connection.isConnected());
        ServerConnection* seen = server.connections[0];
        // The hold of 10000 ms is far longer than the three waits of 30 ms below, so it cannot run
        // out by itself and only takeInput() can release the calls.
        client.connection.holdInput(10000);
        for (const char* text : {"one", "two", "three"}) {
            seen->call("serverMSG", {text});
            // The wait lets each call arrive on its own while the hold is on, instead of all three
            // in one read.
            QTest::qWait(30);
        }
        QVERIFY(client.calls.isEmpty());

        client.connection.takeInput();
        // No event loop runs between takeInput() and the comparison, so only calls delivered
        // inside takeInput() can be in the list.
        QStringList texts;
        for (const Call& call : client.calls) {
            texts.append(call.arguments.value(0).toString());
        }
        QCOMPARE(texts, (QStringList{"one", "two", "three"}));
        // Most of the 10000 ms are still left here, so the arrival of the fourth call shows that
        // takeInput() ended the hold itself.
        seen->call("serverMSG", {"four"});
        QTRY_COMPARE(client.calls.size(), 4);
    }

    // Nobody takes the input: it comes by itself when the hold runs out,
    // and an end of the connection meanwhile follows what came before it.
    void heldInputComesByItself_data() {
        QTest::addColumn<bool>("serverCloses");
        QTest::newRow("connection stays") << false;
        QTest::newRow("server closes meanwhile") << true;
    }

    void heldInputComesByItself() {
        QFETCH(bool, serverCloses);
        RecordingRtmpServer server;
        Client client;
        client.connection.connect(server.url("chat/lobby"));
        QTRY_VERIFY(client.connection.isConnected());
        ServerConnection* seen = server.connections[0];
        // The check after 100 ms falls well inside this hold of 1000 ms, and the QTRY waits after
        // it, with their default limit of 5 seconds, leave ample time for the remaining 900 ms.
        client.connection.holdInput(1000);
        seen->call("serverMSG", {"late"});
        if (serverCloses) {
            seen->close();
        }
        QTest::qWait(100);
        QVERIFY(client.calls.isEmpty());
        // In the row where the server closes, the end has to stay back as well: Closed must not
        // overtake the call that is still held.
        QCOMPARE(client.codes, QStringList{"NetConnection.Connect.Success"});

        QTRY_COMPARE(client.calls.size(), 1);
        QCOMPARE(client.calls[0].arguments.value(0).toString(), QString("late"));
        if (serverCloses) {
            QTRY_COMPARE(client.codes, (QStringList{"NetConnection.Connect.Success",
                                                    "NetConnection.Connect.Closed"}));
        } else {
            QVERIFY(client.connection.isConnected());
        }
    }

    // Some servers call "close" on a connection they keep: it reaches the
    // client object like any call, and the connection stays up.
    void closeCallOnAnEstablishedConnectionIsACall() {
        RecordingRtmpServer server;
        // "close" gets a handler here so that the call is recorded like any other.
        Client client({"close", "serverMSG"});
        client.connection.connect(server.url("chat/lobby"));
        QTRY_VERIFY(client.connection.isConnected());
        // This sends a remote call whose name is "close"; it is not ServerConnection::close(),
        // which would end the connection.
        server.connections[0]->call("close");
        server.connections[0]->call("serverMSG", {"still here"});
        // The second call, sent after "close", proves that the connection still delivers.
        QTRY_COMPARE(client.calls.size(), 2);
        QCOMPARE(client.calls[0].name, QString("close"));
        QCOMPARE(client.calls[1].name, QString("serverMSG"));
        QVERIFY(client.connection.isConnected());
        QCOMPARE(client.codes, QStringList{"NetConnection.Connect.Success"});
    }

    // A room change: close and at once connect the same object elsewhere.
    // The old socket ends after the new connect began; nothing of it may
    // reach the new connection.
    void reconnectIgnoresTheOldSocket() {
        RecordingRtmpServer first;
        RecordingRtmpServer second;
        Client client;
        client.connection.connect(first.url("chat/lobby"));
        QTRY_VERIFY(client.connection.isConnected());
        QSignalSpy firstGone(first.connections[0].data(), &ServerConnection::disconnected);

        client.connection.close();
        // No event loop runs between close() and this connect(), so the end of the old socket can
        // only be noticed once the new attempt is under way.
        client.connection.connect(second.url("chat/room2"));
        QTRY_COMPARE(client.codes,
                     (QStringList{"NetConnection.Connect.Success", "NetConnection.Connect.Closed",
                                  "NetConnection.Connect.Success"}));
        // The wait first makes sure that the old server side has really ended, and the 50 ms after
        // it give a stray event from the old socket time to show up as a fourth code.
        QTRY_COMPARE(firstGone.size(), 1);
        QTest::qWait(50);
        QCOMPARE(client.codes.size(), 3);
        QVERIFY(client.connection.isConnected());
        QCOMPARE(client.connection.uri(), second.url("chat/room2"));

        second.connections[0]->call("serverMSG", {"in room 2"});
        QTRY_COMPARE(client.calls.size(), 1);
    }

    void sharedObjectsFollowTheServer() {
        RecordingRtmpServer server;
        ServerSharedObject* users = server.server.sharedObject("chat/lobby", "users_so");
        // The value is set before anyone joins, so a client that subscribes later must be sent the
        // existing state and not just changes.
        users->setValue("u1", AmfValue(record("ana")));
        // The last argument makes this object persistent, while users_so is left temporary. The
        // end of the test depends on that difference.
        ServerSharedObject* rooms =
            server.server.sharedObject("chat/lobby", "public/roomsAndUsers", true);
        AmfObject lobby;
        lobby.set("roomID", "lobby");
        lobby.set("password", "");
        rooms->setValue("lobby", AmfValue(lobby));

        // Members are destroyed in reverse order, so the shared objects go before the connection
        // and handlers they point to.
        struct Member {
            Client client;
            std::unique_ptr<SharedObject> users;
            std::unique_ptr<SharedObject> rooms;
            QList<QStringList> syncs;
        };
        // The check macros leave the lambda with a plain return, so it must return nothing.
        auto join = [&](Member& m, const QString& app) {
            m.client.connection.connect(server.url(app));
            QTRY_VERIFY(m.client.connection.isConnected());
            m.users = std::make_unique<SharedObject>("users_so", server.url(app), false);
            m.rooms = std::make_unique<SharedObject>("public/roomsAndUsers", server.url(app), true);
            // Connected before the object subscribes, so that the first sync is recorded too.
            QObject::connect(m.users.get(), &SharedObject::sync,
                             [&m](const QStringList& c) { m.syncs.append(c); });
            // Messages sent through the shared object land in the same handlers, and so in the
            // same calls list, as calls on the connection.
            m.users->setClient(&m.client.handlers);
            QVERIFY(m.users->connect(&m.client.connection));
            QVERIFY(m.rooms->connect(&m.client.connection));
            QTRY_VERIFY(m.users->isConnected() && m.rooms->isConnected());
        };
        Member a, b, elsewhere;
        join(a, "chat/lobby");
        // There is no waiting here: once isConnected() is true, the initial data must already be
        // in place.
        QCOMPARE(a.users->data().keys(), QStringList{"u1"});
        QVERIFY(a.users->value("u1") == AmfValue(record("ana")));
        QCOMPARE(a.rooms->value("lobby")["password"].toString("missing"), QString());

        join(b, "chat/lobby");
        users->setValue("u2", AmfValue(record("bea")));
        QTRY_COMPARE(a.users->data().keys(), (QStringList{"u1", "u2"}));
        QTRY_COMPARE(b.users->data().keys(), (QStringList{"u1", "u2"}));
        // A sync names only what changed: after u2 is added to u1 the list is just u2. Removing u1
        // below likewise reports u1, though it is no longer among the keys.
        QCOMPARE(a.syncs.last(), QStringList{"u2"});

        users->remove("u1");
        QTRY_COMPARE(a.users->data().keys(), QStringList{"u2"});
        QTRY_COMPARE(b.users->data().keys(), QStringList{"u2"});
        QCOMPARE(b.syncs.last(), QStringList{"u1"});

        // One send reaches both subscribers. The method name is not part of the arguments, so five
        // are expected.
        users->send("onChatMSG", {"hello room", "bea", "0xff", "dev2", "pic"});
        QTRY_COMPARE(a.client.calls.size(), 1);
        QTRY_COMPARE(b.client.calls.size(), 1);
        QCOMPARE(a.client.calls[0].arguments.size(), 5);

        // Another instance has its own objects.
        join(elsewhere, "chat/room9");
        QVERIFY(elsewhere.users->data().isEmpty());
        QVERIFY(elsewhere.rooms->data().isEmpty());

        // Leaving unsubscribes; the last one out discards a temporary
        // object but keeps a persistent one.
        QCOMPARE(users->subscribers().size(), 2);
        // Closing the whole connection must also end its subscriptions, without close() on the
        // shared objects. Member a below does the opposite and closes only its objects, keeping
        // its connection.
        b.client.connection.close();
        QTRY_COMPARE(users->subscribers().size(), 1);
        QVERIFY(!b.users->isConnected());
        a.users->close();
        a.rooms->close();
        // The temporary object is discarded at this point, so the users pointer must not be used
        // any more; the lookup goes by instance and name instead.
        QTRY_VERIFY(!server.server.findSharedObject("chat/lobby", "users_so"));
        QVERIFY(server.server.findSharedObject("chat/lobby", "public/roomsAndUsers"));
        QCOMPARE(
            server.server.findSharedObject("chat/lobby", "public/roomsAndUsers")->data().size(), 1);
    }

    // The connection is to chat/lobby but the object's address names chat/room2, so connect() must
    // return false at once, with no answer to wait for.
    void sharedObjectRefusesAnotherAddress() {
        RecordingRtmpServer server;
        Client client;
        client.connection.connect(server.url("chat/lobby"));
        QTRY_VERIFY(client.connection.isConnected());
        SharedObject other("users_so", server.url("chat/room2"), false);
        QVERIFY(!other.connect(&client.connection));
    }
};

QTEST_GUILESS_MAIN(TestClientServer)
#include "tst_clientserver.moc"
