// A server that sends pings and never reads the answers: the client's
// queue of unsent answers stays bounded, and the connection ends with a
// reason instead of eating the process's memory.
#include "Command.h"
#include "NetConnection.h"
#include "RawRtmpPeer.h"
#include "ResidentMemory.h"

#include <QTcpServer>
#include <QTest>
#include <QTimer>

using namespace rtmp;

namespace {
// Far above the client's own bound on what waits to be written, far below
// what an unbounded queue reaches within the test.
constexpr qint64 allowedGrowth = 64 * 1024 * 1024;
} // namespace

class TestUnreadPings : public QObject {
    Q_OBJECT

private slots:
    void clientDropsServerThatNeverReads() {
        QTcpServer tcp;
        QVERIFY(tcp.listen(QHostAddress::LocalHost, 0));
        RawRtmpPeer* server = nullptr;
        connect(&tcp, &QTcpServer::newConnection, this, [&] {
            server = new RawRtmpPeer(Handshake::Role::Server, tcp.nextPendingConnection(), &tcp);
        });

        NetConnection client;
        QStringList codes;
        QString description;
        connect(&client, &NetConnection::status, this,
                [&](const QString& code, const AmfValue& info) {
                    codes.append(code);
                    description = info["description"].toString();
                });
        client.connect(QStringLiteral("rtmp://127.0.0.1:%1/chat/lobby").arg(tcp.serverPort()));
        const auto connectRequested = [&] {
            if (!server) {
                return false;
            }
            for (const RtmpMessage& m : server->received()) {
                const auto command = Command::decode(m);
                if (command && command->name == "connect") {
                    return true;
                }
            }
            return false;
        };
        QTRY_VERIFY(connectRequested());
        server->send(Command{"_result",
                             1,
                             AmfValue::null(),
                             {statusInfo("NetConnection.Connect.Success", "status", "")}}
                         .encode());
        QTRY_VERIFY(client.isConnected());
        server->stopReading();

        QByteArray pings = server->chunks().encode(RtmpMessage::userControl(PingRequest, 0));
        while (pings.size() < 64 * 1024) {
            pings += server->chunks().encode(RtmpMessage::userControl(PingRequest, 0));
        }
        QTimer flood;
        connect(&flood, &QTimer::timeout, this, [&] {
            // The client reads as fast as we write; only its answers pile up.
            while (server->isConnected() && server->bytesToWrite() < 1024 * 1024) {
                server->sendBytes(pings);
            }
        });
        flood.start(0);

        const qint64 before = residentBytes();
        qint64 peak = before;
        const bool ended = QTest::qWaitFor(
            [&] {
                peak = qMax(peak, residentBytes());
                return codes.size() > 1 || peak - before > allowedGrowth;
            },
            60000);
        flood.stop();
        QVERIFY2(peak - before <= allowedGrowth,
                 qPrintable(QStringLiteral("grew by %1 MiB").arg((peak - before) >> 20)));
        QVERIFY(ended);
        QCOMPARE(codes.last(), QStringLiteral("NetConnection.Connect.Closed"));
        QVERIFY2(description.contains("does not read"), qPrintable(description));
    }
};

QTEST_GUILESS_MAIN(TestUnreadPings)
#include "tst_unread_pings.moc"
