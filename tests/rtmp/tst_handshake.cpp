/*
 * Checks the RTMP handshake on plain byte buffers, with no socket involved. The client's start()
 * yields the opening bytes; consume() takes what it needs from the caller's buffer, leaves the
 * rest there and returns what has to be sent back. The tests pass these buffers from side to side,
 * or feed one side by hand, and then look at the done and failed states.
 */
#include "Handshake.h"

#include <QTest>

using rtmp::Handshake;

class TestHandshake : public QObject {
    Q_OBJECT

private slots:
    // Both sides run against each other, with the client's first chunk
    // bytes arriving glued to C2 as they do on a real socket.
    void clientAndServerComplete() {
        Handshake client(Handshake::Role::Client);
        Handshake server(Handshake::Role::Server);
        QByteArray toServer = client.start();
        QCOMPARE(toServer.size(), 1 + Handshake::packetSize);
        QCOMPARE(quint8(toServer[0]), Handshake::version);
        const QByteArray c1 = toServer.mid(1);

        QByteArray toClient = server.consume(toServer);
        QCOMPARE(toClient.size(), 1 + 2 * Handshake::packetSize);
        QCOMPARE(toClient.mid(1 + Handshake::packetSize), c1); // S2 echoes C1
        const QByteArray s1 = toClient.mid(1, Handshake::packetSize);
        // The server has sent everything by now but still needs C2, so it may not be done yet.
        QVERIFY(!server.isDone());

        QByteArray c2 = client.consume(toClient);
        QVERIFY(client.isDone());
        QCOMPARE(c2, s1);
        QVERIFY(toClient.isEmpty());

        // The server must take exactly one packet and leave these five bytes for the chunk reader.
        c2 += "chunk";
        QVERIFY(server.consume(c2).isEmpty());
        QVERIFY(server.isDone());
        QCOMPARE(c2, QByteArray("chunk"));
    }

    void waitsForWholePackets() {
        Handshake server(Handshake::Role::Server);
        Handshake client(Handshake::Role::Client);
        const QByteArray hello = client.start();
        QByteArray input;
        // Feeds all but the last byte singly; no answer may come until that byte completes C0 and
        // C1.
        for (qsizetype i = 0; i < hello.size() - 1; ++i) {
            input += hello[i];
            QVERIFY(server.consume(input).isEmpty());
        }
        input += hello.back();
        QVERIFY(!server.consume(input).isEmpty());
        QVERIFY(!server.hasFailed());
    }

    void refusesOtherVersions_data() {
        QTest::addColumn<bool>("asServer");
        QTest::newRow("server reads C0") << true;
        QTest::newRow("client reads S0") << false;
    }

    void refusesOtherVersions() {
        QFETCH(bool, asServer);
        Handshake side(asServer ? Handshake::Role::Server : Handshake::Role::Client);
        side.start();
        // Long enough for either role, so the refusal comes from the version byte and not from
        // missing data.
        QByteArray input(1 + 2 * Handshake::packetSize, '\0');
        input[0] = char(6);
        QVERIFY(side.consume(input).isEmpty());
        QVERIFY(side.hasFailed());
        QVERIFY(!side.error().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestHandshake)
#include "tst_handshake.moc"
