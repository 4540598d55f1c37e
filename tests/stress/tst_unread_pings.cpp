// A server that sends pings and never reads the answers: the client's
// queue of unsent answers stays bounded, and the connection ends with a
// reason instead of eating the process's memory.
#include "Command.h"
#include "NetConnection.h"
#include "RawRtmpPeer.h"
#include "ResidentMemory.h"
#include "StatusLog.h"

#include <QElapsedTimer>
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
        RawRtmpServer hostile;
        NetConnection client;
        StatusLog log(client);
        client.connect(hostile.url());
        QTRY_VERIFY(hostile.hasConnectRequest());
        RawRtmpPeer* server = hostile.peer();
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
        QElapsedTimer flooded;
        flooded.start();
        const bool ended = QTest::qWaitFor(
            [&] {
                peak = qMax(peak, residentBytes());
                return log.codes.size() > 1 || peak - before > allowedGrowth;
            },
            60000);
        flood.stop();
        QVERIFY2(peak - before <= allowedGrowth,
                 qPrintable(QStringLiteral("grew by %1 MiB").arg((peak - before) >> 20)));
        QVERIFY(ended);
        QCOMPARE(log.codes.last(), QStringLiteral("NetConnection.Connect.Closed"));
        QVERIFY2(log.description.contains("does not read"), qPrintable(log.description));
        qInfo("client memory: %lld MiB before, %lld MiB at most; dropped after %lld ms",
              before >> 20, peak >> 20, flooded.elapsed());
    }
};

QTEST_GUILESS_MAIN(TestUnreadPings)
#include "tst_unread_pings.moc"
