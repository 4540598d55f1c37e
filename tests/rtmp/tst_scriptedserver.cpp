// Our client against a scripted server that sends what other servers send:
// the orderings, message types and mistakes our own server never makes.
#include "Amf0.h"
#include "Command.h"
#include "NetConnection.h"
#include "RemoteClient.h"
#include "RtmpSocket.h"
#include "SharedObject.h"
#include "SharedObjectMessage.h"

#include <QTcpServer>
#include <QTest>

using namespace rtmp;

// Test data columns are stored as QVariant, so these types must be known to the meta-type system
// for addColumn and QFETCH.
Q_DECLARE_METATYPE(QList<rtmp::RtmpMessage>)
Q_DECLARE_METATYPE(rtmp::RtmpMessage)

namespace {
using Event = SharedObjectMessage::Event;

// Puts all the given slots into a single Change event; separate events need separate calls.
Event change(std::initializer_list<AmfMember> values) {
    Event e = SharedObjectMessage::event(SharedObjectMessage::Change);
    e.values = values;
    return e;
}

// The name must match the one sharedObjectOrderings() connects to, and its length of eight is
// built into the offsets of the AMF3 form below.
RtmpMessage soMessage(std::initializer_list<Event> events) {
    SharedObjectMessage m;
    m.name = "users_so";
    m.version = 1;
    m.events = events;
    return m.encode();
}

// The AMF3 form: one leading format byte, flags as some servers write them,
// and an event of a type we do not know, to be skipped by its length.
RtmpMessage amf3SoMessageWithUnknownEvent(std::initializer_list<Event> events) {
    // The offset counts the name's 2-byte length, the 8 characters of users_so and the 4-byte
    // version, so the flags start at 14. Byte 17 is changed, and the unknown event (type 2a,
    // length 3, three bytes) goes in at 22, ahead of the real events. The format byte is prepended
    // last, as it shifts all these offsets by one.
    RtmpMessage m = soMessage(events);
    const qsizetype flagsAt = 2 + 8 + 4;
    m.payload[flagsAt + 3] = char(48);
    m.payload.insert(flagsAt + 8, QByteArray::fromHex("2a 00000003 ffffff"));
    m.payload.prepend('\0');
    m.type = RtmpMessage::Amf3SharedObject;
    return m;
}

RtmpMessage commandMessage(const QString& name, double transaction, const QList<AmfValue>& args) {
    return Command{name, transaction, AmfValue::null(), args}.encode();
}

RtmpMessage dataMessage(const QList<AmfValue>& values) {
    RtmpMessage m;
    m.type = RtmpMessage::Amf0Data;
    m.payload = amf0::encode(values);
    return m;
}

// Accepts a client, keeps what it sends in order, and by itself answers nothing but connect. The
// tests send the rest through peer, which is null until a client has connected, so they first wait
// for a sign of one.
struct ScriptedServer {
    QTcpServer tcp;
    QObject owner;
    QPointer<RtmpSocket> peer;
    QList<RtmpMessage> received;
    // Set to false before the client connects, this leaves it waiting in the middle of its
    // connect.
    bool answerConnect = true;

    ScriptedServer() {
        tcp.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&tcp, &QTcpServer::newConnection, [this] {
            peer = new RtmpSocket(RtmpSocket::Role::Server, tcp.nextPendingConnection(), &owner);
            QObject::connect(peer, &RtmpSocket::messageReceived, [this](const RtmpMessage& m) {
                // Stored before decoding, so that messages which are no commands, such as shared
                // object requests, can be waited for too.
                received.append(m);
                const auto command = Command::decode(m);
                if (answerConnect && command && command->name == "connect") {
                    // The reply repeats the request's transaction number, by which the client
                    // matches a result to its call.
                    peer->send(commandMessage(
                        "_result", command->transactionId,
                        {statusInfo("NetConnection.Connect.Success", "status", "")}));
                }
            });
        });
    }

    QString url() const {
        return QStringLiteral("rtmp://127.0.0.1:%1/chat/lobby").arg(tcp.serverPort());
    }

    // Looks through everything received so far, so it can be polled. Comparing doubles exactly is
    // fine for the small whole numbers used here.
    bool receivedCommand(const QString& name, double transaction) const {
        for (const RtmpMessage& m : received) {
            const auto command = Command::decode(m);
            if (command && command->name == name && command->transactionId == transaction) {
                return true;
            }
        }
        return false;
    }
};
} // namespace

class TestScriptedServer : public QObject {
    Q_OBJECT

private slots:
    // Whatever the order or grouping, each script must leave the same two slots, a = 1 and b =
    // "two", and contains one use success event.
    void sharedObjectOrderings_data() {
        QTest::addColumn<QList<RtmpMessage>>("script");
        const Event useSuccess = SharedObjectMessage::event(SharedObjectMessage::UseSuccess);
        const Event clear = SharedObjectMessage::event(SharedObjectMessage::Clear);
        Event status = SharedObjectMessage::event(SharedObjectMessage::Status);
        status.code = "SharedObject.Flush.Success";
        status.level = "status";
        const Event a = change({{"a", AmfValue(1.0)}});
        const Event b = change({{"b", AmfValue("two")}});

        QTest::newRow("use success, clear, a change per slot") << QList<RtmpMessage>{
            soMessage({useSuccess}), soMessage({clear}), soMessage({a}), soMessage({b})};
        QTest::newRow("clear, use success, one change with all slots") << QList<RtmpMessage>{
            soMessage({clear, useSuccess, change({{"a", 1.0}, {"b", "two"}})})};
        QTest::newRow("use success, changes, status")
            << QList<RtmpMessage>{soMessage({useSuccess, a, b, status})};
        // The clear must wipe the slot set before it in the same message; otherwise the keys would
        // be a, b and stale.
        QTest::newRow("a stale slot before the clear")
            << QList<RtmpMessage>{soMessage({useSuccess, change({{"stale", true}}), clear, a, b})};
        // The unknown event stands first, so a reader that gave up on it would lose both the use
        // success and slot a.
        QTest::newRow("amf3 form with an unknown event")
            << QList<RtmpMessage>{amf3SoMessageWithUnknownEvent({useSuccess, a}), soMessage({b})};
        // Slot c arrives with the first message and goes with the second, so a lost removal shows
        // as a third key.
        QTest::newRow("removal") << QList<RtmpMessage>{
            soMessage({useSuccess, a, b, change({{"c", 3.0}})}),
            soMessage({SharedObjectMessage::event(SharedObjectMessage::Remove, "c")})};
    }

    void sharedObjectOrderings() {
        QFETCH(QList<RtmpMessage>, script);
        ScriptedServer server;
        NetConnection connection;
        connection.connect(server.url());
        QTRY_VERIFY(connection.isConnected());
        SharedObject users("users_so", server.url(), false);
        QVERIFY(users.connect(&connection));
        // A connected NetConnection does not yet mean that the server has seen the shared object
        // request. The script waits for it, as a real server would answer it.
        QTRY_VERIFY(
            std::any_of(server.received.cbegin(), server.received.cend(), [](const RtmpMessage& m) {
                return m.type == RtmpMessage::Amf0SharedObject;
            }));
        for (const RtmpMessage& message : script) {
            server.peer->send(message);
        }
        QTRY_COMPARE(users.data().keys(), (QStringList{"a", "b"}));
        QVERIFY(users.isConnected());
        QCOMPARE(users.value("a").toNumber(), 1.0);
        QCOMPARE(users.value("b").toString(), QString("two"));
    }

    // The rows carry one call, onChatMSG with "hi" and "ana", in different wire forms. The second
    // column is the transaction number the client must answer, 0 standing for no answer expected.
    void serverCallForms_data() {
        QTest::addColumn<RtmpMessage>("message");
        QTest::addColumn<double>("answered");
        const QList<AmfValue> args = {"hi", "ana"};
        QTest::newRow("command") << commandMessage("onChatMSG", 0, args) << 0.0;
        QTest::newRow("numbered command") << commandMessage("onChatMSG", 7, args) << 7.0;
        RtmpMessage amf3 = commandMessage("onChatMSG", 0, args);
        // The AMF3 form is the same AMF0 body behind one leading format byte, under another
        // message type.
        amf3.type = RtmpMessage::Amf3Command;
        amf3.payload.prepend('\0');
        QTest::newRow("amf3 command") << amf3 << 0.0;
        QTest::newRow("data with transaction and null")
            << dataMessage({"onChatMSG", 0.0, AmfValue::null(), "hi", "ana"}) << 0.0;
        QTest::newRow("numbered data")
            << dataMessage({"onChatMSG", 5.0, AmfValue::null(), "hi", "ana"}) << 5.0;
        // Here the arguments follow the name directly. In the two rows above, a number and a null
        // come between and must not reach the handler.
        QTest::newRow("plain data") << dataMessage({"onChatMSG", "hi", "ana"}) << 0.0;
    }

    void serverCallForms() {
        QFETCH(RtmpMessage, message);
        QFETCH(double, answered);
        ScriptedServer server;
        NetConnection connection;
        RemoteClient client;
        QList<QList<AmfValue>> calls;
        client.on("onChatMSG", [&](const QList<AmfValue>& args) { calls.append(args); });
        connection.setClient(&client);
        connection.connect(server.url());
        QTRY_VERIFY(connection.isConnected());
        server.peer->send(message);
        QTRY_COMPARE(calls.size(), 1);
        QVERIFY(calls[0] == (QList<AmfValue>{"hi", "ana"}));
        // The handler returns nothing, yet a numbered call must still get its _result. For
        // example, the row numbered 5 waits for a _result with transaction 5.
        if (answered != 0) {
            QTRY_VERIFY(server.receivedCommand("_result", answered));
        }
    }

    // A message over the size bound, or the server's close, ends the
    // connection, reported as the end of an established connection or as a
    // failed connect.
    void serverEndsTheConnection_data() {
        QTest::addColumn<bool>("afterSuccess");
        QTest::addColumn<bool>("closeCall");
        QTest::addColumn<QString>("expected");
        QTest::newRow("oversized, established") << true << false << "NetConnection.Connect.Closed";
        QTest::newRow("oversized, while connecting")
            << false << false << "NetConnection.Connect.Failed";
        QTest::newRow("close call, while connecting")
            << false << true << "NetConnection.Connect.Failed";
    }

    void serverEndsTheConnection() {
        QFETCH(bool, afterSuccess);
        QFETCH(bool, closeCall);
        QFETCH(QString, expected);
        ScriptedServer server;
        server.answerConnect = afterSuccess;
        NetConnection connection;
        QStringList codes;
        QString description;
        // The description is overwritten by each status, so in the end it belongs to the last
        // code, the one compared with expected.
        QObject::connect(&connection, &NetConnection::status,
                         [&](const QString& code, const AmfValue& info) {
                             codes.append(code);
                             description = info["description"].toString();
                         });
        connection.connect(server.url());
        // Once a message has arrived, peer is set and the client's connect is under way, so what
        // is sent next hits it in the intended state.
        QTRY_VERIFY(!server.received.isEmpty());
        if (afterSuccess) {
            QTRY_VERIFY(connection.isConnected());
        }
        if (closeCall) {
            server.peer->send(commandMessage("close", 0, {}));
        } else {
            RtmpMessage huge = dataMessage({"x"});
            // One byte over the default limit, the smallest size that must be refused. The filler
            // need not decode, since the size alone ends the connection.
            huge.payload = QByteArray(ChunkStream::Limits().maxMessageSize + 1, 'x');
            server.peer->send(huge);
        }
        // An established connection reports Success and then Closed, two codes; one that never got
        // its answer reports just Failed.
        QTRY_COMPARE(codes.size(), afterSuccess ? 2 : 1);
        QCOMPARE(codes.last(), expected);
        if (!closeCall) {
            QVERIFY2(description.contains("exceeds the limit"), qPrintable(description));
        }
    }
};

QTEST_GUILESS_MAIN(TestScriptedServer)
#include "tst_scriptedserver.moc"
