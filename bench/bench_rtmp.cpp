// Throughput of the parsers on one core: AMF0 decoding of user records
// (about 104 kB per iteration) and chunk stream assembly of 20 kB video
// messages at 4096-byte chunks (about 4 MB per iteration).
#include "Amf0.h"
#include "ChunkStream.h"

#include <QTest>

using namespace rtmp;

class BenchRtmp : public QObject {
    Q_OBJECT

private slots:
    void amf0Decode() {
        AmfObject record;
        record.set("UserName", "someone");
        record.set("myPicURL", "http://127.0.0.1:8480/pics/someone.png");
        record.set("likes", 12.0);
        record.set("streaming", false);
        QList<AmfValue> values;
        for (int i = 0; i < 1000; ++i) {
            values.append(AmfValue(record));
        }
        const QByteArray bytes = amf0::encode(values);
        QBENCHMARK {
            const auto decoded = amf0::decodeAll(bytes);
            QVERIFY(decoded && decoded->size() == 1000);
        }
    }

    void chunkAssembly() {
        ChunkStream writer;
        QByteArray bytes = writer.encode(writer.setOutChunkSize(4096));
        RtmpMessage video;
        video.type = RtmpMessage::Video;
        video.streamId = 1;
        video.chunkStreamId = RtmpMessage::VideoChunkStream;
        video.payload = QByteArray(20000, 'v');
        for (int i = 0; i < 200; ++i) {
            video.timestamp = quint32(i * 40);
            bytes += writer.encode(video);
        }
        QBENCHMARK {
            ChunkStream reader;
            for (qsizetype i = 0; i < bytes.size(); i += 65536) {
                reader.feed(bytes.constData() + i, qMin<qsizetype>(65536, bytes.size() - i));
                reader.takeMessages();
            }
        }
    }
};

QTEST_GUILESS_MAIN(BenchRtmp)
#include "bench_rtmp.moc"
