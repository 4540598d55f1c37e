// Throughput of the RTMP receive path on one core, each beside its anchor in
// the same run: chunk assembly of video messages against memcpy of the same
// bytes, and AMF0 decoding of 1,000 user records against librtmp's decoder.
#include "Amf0.h"
#include "BenchTable.h"
#include "ChunkStream.h"

#include <QtEndian>

#include <librtmp/amf.h>

#include <cstring>

using namespace rtmp;

namespace {

// Video messages of `messageSize` bytes at `chunkSize`, about 4 MB in all
// (at least one), preceded by the Set Chunk Size that announces the size.
QByteArray videoWire(qsizetype messageSize, quint32 chunkSize) {
    QByteArray wire = QByteArray::fromHex("020000000000040100000000");
    QByteArray size(4, Qt::Uninitialized);
    qToBigEndian(chunkSize, size.data());
    wire += size;
    ChunkStream writer;
    writer.setOutChunkSize(chunkSize);
    RtmpMessage video;
    video.type = RtmpMessage::Video;
    video.streamId = 1;
    video.chunkStreamId = RtmpMessage::VideoChunkStream;
    video.payload = QByteArray(messageSize, 'v');
    const int count = int(qMax<qsizetype>(1, 4'000'000 / messageSize));
    for (int i = 0; i < count; ++i) {
        video.timestamp = quint32(i * 40);
        wire += writer.encode(video);
    }
    return wire;
}

void chunkAssembly(qsizetype messageSize, quint32 chunkSize) {
    const QByteArray wire = videoWire(messageSize, chunkSize);
    const qsizetype expected = qMax<qsizetype>(1, 4'000'000 / messageSize);
    QByteArray copy(wire.size(), Qt::Uninitialized);
    qsizetype received = 0;
    const auto result = bench::paired(
        15,
        [&] {
            // Fed as a socket hands bytes over.
            ChunkStream reader;
            received = 0;
            for (qsizetype i = 0; i < wire.size(); i += 65536) {
                reader.feed(wire.constData() + i, qMin<qsizetype>(65536, wire.size() - i));
                received += reader.takeMessages().size();
            }
        },
        [&] { std::memcpy(copy.data(), wire.constData(), size_t(wire.size())); });
    if (received != expected) {
        qFatal("chunk assembly delivered %lld of %lld messages", qlonglong(received),
               qlonglong(expected));
    }
    const QString size = messageSize >= 1'000'000
                             ? QStringLiteral("%1 MB").arg(messageSize / 1'000'000)
                             : QStringLiteral("%1 kB").arg(messageSize / 1000);
    bench::printRow(
        QStringLiteral("chunk assembly, %1 messages at %2-byte chunks").arg(size).arg(chunkSize),
        bench::megabytesPerSecond(wire.size(), result.oursSeconds),
        QStringLiteral("memcpy ") + bench::megabytesPerSecond(wire.size(), result.anchorSeconds),
        result.ratio);
}

// The records the users list is built from, each with its own name.
QByteArray userRecords() {
    QList<AmfValue> values;
    for (int i = 0; i < 1000; ++i) {
        const QString name = QStringLiteral("user%1").arg(i, 4, 10, QLatin1Char('0'));
        AmfObject record;
        record.set("UserName", name);
        record.set("myPicURL", QStringLiteral("http://127.0.0.1:8480/pics/%1.png").arg(name));
        record.set("likes", double(i % 100));
        record.set("streaming", i % 7 == 0);
        values.append(AmfValue(record));
    }
    return amf0::encode(values);
}

void amf0Decode() {
    const QByteArray bytes = userRecords();
    qsizetype ours = 0;
    int theirs = 0;
    const auto result = bench::paired(
        201,
        [&] {
            const auto decoded = amf0::decodeAll(bytes);
            ours = decoded ? decoded->size() : -1;
        },
        [&] {
            AMFObject object;
            if (AMF_Decode(&object, bytes.constData(), int(bytes.size()), 0) == bytes.size()) {
                theirs = object.o_num;
            }
            AMF_Reset(&object);
        });
    if (ours != 1000 || theirs != 1000) {
        qFatal("AMF0 decode read %lld and %d of 1000 records", qlonglong(ours), theirs);
    }
    bench::printRow(
        QStringLiteral("AMF0 decode, 1,000 user records (%1 kB)").arg(bytes.size() / 1000),
        bench::megabytesPerSecond(bytes.size(), result.oursSeconds),
        QStringLiteral("librtmp ") + bench::megabytesPerSecond(bytes.size(), result.anchorSeconds),
        result.ratio);
}

} // namespace

int main() {
    for (const quint32 chunkSize : {128u, 4096u}) {
        for (const qsizetype messageSize : {20'000, 200'000}) {
            chunkAssembly(messageSize, chunkSize);
        }
    }
    // What a hostile peer sends to make assembly cost the square of the size.
    chunkAssembly(1'000'000, 1);
    chunkAssembly(4'000'000, 128);
    amf0Decode();
    return 0;
}
