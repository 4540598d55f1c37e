// A server that completes the handshake, takes the connect and never
// answers: the connect ends as failed once its time is up.
#include "NetConnection.h"
#include "RawRtmpPeer.h"
#include "StatusLog.h"

#include <QElapsedTimer>
#include <QTest>

using namespace rtmp;

class TestUnansweredConnect : public QObject {
    Q_OBJECT

private slots:
    void connectFailsWhenNeverAnswered() {
        RawRtmpServer hostile;
        NetConnection client;
        client.setConnectTimeout(1000);
        StatusLog log(client);
        QElapsedTimer waited;
        waited.start();
        client.connect(hostile.url());
        QTRY_VERIFY(hostile.hasConnectRequest());

        QTRY_VERIFY_WITH_TIMEOUT(!log.codes.isEmpty(), 10000);
        qInfo("connect failed after %lld ms", waited.elapsed());
        QCOMPARE(log.codes, QStringList{"NetConnection.Connect.Failed"});
        QVERIFY2(log.description.contains("no answer"), qPrintable(log.description));
        QVERIFY(!client.isConnected());
        // The connection is gone on our side: the server sees it end.
        QTRY_VERIFY(!hostile.peer()->isConnected());
    }
};

QTEST_GUILESS_MAIN(TestUnansweredConnect)
#include "tst_unanswered_connect.moc"
