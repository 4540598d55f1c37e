// A server that completes the handshake, takes the connect and never
// answers: the connect ends as failed once its time is up.
#include "Command.h"
#include "NetConnection.h"
#include "RawRtmpPeer.h"

#include <QTcpServer>
#include <QTest>

using namespace rtmp;

class TestUnansweredConnect : public QObject {
    Q_OBJECT

private slots:
    void connectFailsWhenNeverAnswered() {
        QTcpServer tcp;
        QVERIFY(tcp.listen(QHostAddress::LocalHost, 0));
        RawRtmpPeer* server = nullptr;
        connect(&tcp, &QTcpServer::newConnection, this, [&] {
            server = new RawRtmpPeer(Handshake::Role::Server, tcp.nextPendingConnection(), &tcp);
        });

        NetConnection client;
        client.setConnectTimeout(1000);
        QStringList codes;
        QString description;
        connect(&client, &NetConnection::status, this,
                [&](const QString& code, const AmfValue& info) {
                    codes.append(code);
                    description = info["description"].toString();
                });
        client.connect(QStringLiteral("rtmp://127.0.0.1:%1/chat/lobby").arg(tcp.serverPort()));
        QTRY_VERIFY(server && !server->received().isEmpty());
        const auto command = Command::decode(server->received().last());
        QVERIFY(command && command->name == "connect");

        QTRY_VERIFY_WITH_TIMEOUT(!codes.isEmpty(), 10000);
        QCOMPARE(codes, QStringList{"NetConnection.Connect.Failed"});
        QVERIFY2(description.contains("no answer"), qPrintable(description));
        QVERIFY(!client.isConnected());
        // The connection is gone on our side: the server sees it end.
        QTRY_VERIFY(!server->isConnected());
    }
};

QTEST_GUILESS_MAIN(TestUnansweredConnect)
#include "tst_unanswered_connect.moc"
