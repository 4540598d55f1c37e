// A member who sends large messages in the smallest chunks: 1 MB in chunks
// of one byte, 4 MB in chunks of 128. The dev messaging server assembles
// them at a cost in proportion to their size, so a line said right after
// such a message reaches the room while the others keep chatting, and the
// server's memory grows by little more than the message.
#include "ChatProbe.h"
#include "ChatWire.h"
#include "Command.h"
#include "DevStack.h"
#include "RawRtmpPeer.h"
#include "ResidentMemory.h"

#include <QTest>

using namespace rtmp;

namespace {
// Copying each byte once takes tens of milliseconds here; copying the
// message per chunk kept the room waiting 15 s for the 1-byte chunks.
constexpr int generousMs = 5000;
constexpr qint64 allowedGrowth = 64 * 1024 * 1024;
} // namespace

class TestSmallChunks : public QObject {
    Q_OBJECT

private slots:
    void largeMessagesInSmallChunks_data() {
        QTest::addColumn<qsizetype>("messageSize");
        QTest::addColumn<quint32>("chunkSize");
        QTest::newRow("1 MB in 1-byte chunks") << qsizetype(1 << 20) << quint32(1);
        QTest::newRow("4 MB in 128-byte chunks") << qsizetype(4 << 20) << quint32(128);
    }

    void largeMessagesInSmallChunks() {
        QFETCH(qsizetype, messageSize);
        QFETCH(quint32, chunkSize);
        qputenv("QT_LOGGING_RULES", "brizzolan.*.info=false");
        DevStack stack({"--no-media"});
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        const QString room = QStringLiteral("chat/party");
        const QString url = stack.rtmpUrl().toString() + room;
        ChatProbe probe;
        QVERIFY(probe.enter(url, "@probe01"));

        RawRtmpPeer sender(Handshake::Role::Client);
        sender.connectToHost(stack.rtmpUrl().port());
        QVERIFY(sender.waitForHandshake());
        AmfObject object;
        object.set("app", room);
        object.set("tcUrl", url);
        object.set("objectEncoding", 0.0);
        sender.send(Command{
            "connect", 1, AmfValue(object), {AmfValue(connectRecord("chunker", "chunker-device"))}}
                        .encode());
        QTRY_VERIFY(sender.hasReceivedCommand("_result"));
        const qint64 before = residentBytes(stack.processId());
        QVERIFY(before > 0);

        sender.send(sender.chunks().setOutChunkSize(chunkSize));
        RtmpMessage video;
        video.type = RtmpMessage::Video;
        video.chunkStreamId = RtmpMessage::VideoChunkStream;
        video.payload = QByteArray(messageSize, 'v');
        sender.send(video);
        const QString after = QStringLiteral("after %1 bytes").arg(messageSize);
        sender.send(Command{wire::toServer::onChatMSG, 0, AmfValue::null(), {after, 0.0}}.encode());

        QElapsedTimer clock;
        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(probe.heard(after), generousMs);
        const qint64 heardMs = clock.elapsed();
        const qint64 growth = residentBytes(stack.processId()) - before;
        QVERIFY(probe.finish());
        QCOMPARE(probe.answered(), probe.said());
        QVERIFY(sender.isConnected());
        QVERIFY2(growth <= allowedGrowth,
                 qPrintable(QStringLiteral("server grew by %1 MiB").arg(growth >> 20)));
        qInfo("line after the message heard in %lld ms; probe's worst wait %lld ms; server grew "
              "by %lld MiB",
              heardMs, probe.worstMs(), growth >> 20);
    }
};

QTEST_GUILESS_MAIN(TestSmallChunks)
#include "tst_small_chunks.moc"
