// The messaging server as part of brizzolan-devstack: its address in the
// READY line and chat02.xml, its options, and its controls on /_control.
#include "ChatClient.h"
#include "ChatWire.h"
#include "DevStack.h"

#include <QDomDocument>
#include <QTest>

using rtmp::AmfValue;

// Each test starts its own stack, so options, ports and connected users never carry over from one
// test to the next.
class TestMessagingStack : public QObject {
    Q_OBJECT

private slots:
    void rejectsBadMessagingOptions_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("busy users not a number") << QStringList{"--busy-users", "lots"};
        QTest::newRow("negative busy users") << QStringList{"--busy-users", "-1"};
        QTest::newRow("too many bots") << QStringList{"--bots", "501"};
        QTest::newRow("bots that never chat") << QStringList{"--bot-chat-seconds", "0"};
        QTest::newRow("ban without device") << QStringList{"--ban-device"};
    }
    // Runs once per row. Checking that the run finished comes first, because the exit code means
    // something only once the process has ended. A refused option must give code 2 and leave
    // standard output empty.
    void rejectsBadMessagingOptions() {
        QFETCH(QStringList, arguments);
        const DevStack::Run run = DevStack::run(arguments);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.standardOutput, QByteArray());
    }

    // The steps share one stack and build on each other: ana enters first, sees the later controls
    // take effect on her open connection, and is dropped last because nothing can be checked
    // through her afterwards.
    void controlsReachTheMessagingServer() {
        DevStack stack({"--no-media", "--ban-device", "dev-banned", "--busy-users", "300"});
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        const QString base = stack.rtmpUrl().toString();
        QVERIFY(base.startsWith("rtmp://127.0.0.1:"));

        const DevStack::Reply config = stack.get("chat02.xml");
        QCOMPARE(config.status, 200);
        QDomDocument document;
        QVERIFY(document.setContent(config.body));
        const QString serverUri = document.elementsByTagName("serverURI").at(0).toElement().text();
        // The trailing slash matters, as the room name is appended directly below, giving a path
        // ending in chat/lobby.
        QCOMPARE(serverUri, base + "chat/");

        ChatClient ana, banned;
        QVERIFY(ana.enter(serverUri + "lobby", connectRecord("ana", "dev-ana")));
        QCOMPARE(ana.roomRecord("party")["roomUsers"].toNumber(), 300.0);
        QVERIFY(!banned.enter(serverUri + "lobby", connectRecord("zed", "dev-banned")));
        QCOMPARE(banned.rejectionText(), QString("This device is banned from the chat."));

        QVERIFY(stack.control({{"adminMessage", "hello from the operator"}}));
        // The message reaches the client over its own connection, so the check polls. It also
        // guards the [0] below, since a failed check returns from the test.
        QTRY_COMPARE(ana.callsNamed(wire::toClient::receiveAdminMessage).size(), 1);
        QCOMPARE(ana.callsNamed(wire::toClient::receiveAdminMessage)[0].arguments,
                 QList<AmfValue>{"hello from the operator"});

        // The web host's own fields still work beside the messaging ones.
        QVERIFY(stack.control({{"fail", "check.txt"}, {"busyUsers", "12"}}));
        QCOMPARE(stack.get("check.txt").status, 500);
        QTRY_COMPARE(ana.roomRecord("party")["roomUsers"].toNumber(), 12.0);

        // A name that is not connected makes the control fail, while ana is still there to be
        // dropped next.
        QVERIFY(!stack.control({{"dropUser", "nobody"}}));
        QVERIFY(stack.control({{"dropUser", "ana"}}));
        QTRY_VERIFY(ana.codes.contains("NetConnection.Connect.Closed"));
    }

    void portInUseStopsTheStack() {
        DevStack first({"--no-media"});
        QVERIFY2(first.start(), qPrintable(first.errorString()));
        // The first stack stays in scope and holds its port while the second asks for the same
        // one.
        DevStack second({"--no-media", "--rtmp-port", QString::number(first.rtmpUrl().port())});
        QVERIFY(!second.start());
    }
};

QTEST_GUILESS_MAIN(TestMessagingStack)
#include "tst_messagingstack.moc"
