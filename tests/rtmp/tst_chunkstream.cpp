/*
 * Checks that ChunkStream turns RTMP messages into chunked bytes and back, against hand-written
 * hex as well as its own output. One object can write, through encode() and setOutChunkSize(), and
 * read, through feed(), takeMessages() and error(). Both directions depend on history: a header
 * may leave out what the previous one on its chunk stream said, so bytes must be fed in the order
 * they were encoded. Qt Test runs a slot once per row of the `_data` slot of the same name, and
 * each test builds its own streams, so no state passes between them.
 */
#include "ChunkStream.h"
#include "support/AllocationCounter.h"

#include <QTest>
#include <QtEndian>

using rtmp::ChunkStream;
using rtmp::RtmpMessage;

namespace {
QByteArray hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Because 7 and 256 share no factor, the values repeat only every 256 bytes. Bytes 128 apart
// therefore differ, and two swapped 128-byte chunks show up when payloads are compared.
QByteArray pattern(qsizetype size, char seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = char(seed + i * 7);
    }
    return bytes;
}

RtmpMessage message(quint8 type, quint32 timestamp, quint32 streamId, const QByteArray& payload,
                    quint32 csid) {
    RtmpMessage m;
    m.type = type;
    m.timestamp = timestamp;
    m.streamId = streamId;
    m.payload = payload;
    m.chunkStreamId = csid;
    return m;
}

// Feeds in pieces of `step` bytes (0: all at once) and collects messages.
QList<RtmpMessage> readAll(ChunkStream& reader, const QByteArray& bytes, qsizetype step, bool* ok) {
    QList<RtmpMessage> out;
    *ok = true;
    const qsizetype piece = step > 0 ? step : qMax<qsizetype>(1, bytes.size());
    // Stops after the first piece that feed() refuses, though takeMessages() is still called for
    // that piece. Empty input skips the loop and leaves *ok true.
    for (qsizetype i = 0; i < bytes.size() && *ok; i += piece) {
        *ok = reader.feed(bytes.mid(i, piece));
        out += reader.takeMessages();
    }
    return out;
}

// Four audio messages of 32 bytes, 20 ms apart, as the chunk stream format
// description shows them: a full header, a timestamp delta, then headers of
// one byte that repeat everything.
QByteArray audioExample(const QByteArray& payload) {
    // The top two bits of a basic header are the format and the low six the chunk stream: 0x03 is
    // format 0 on stream 3, 0x83 format 2, 0xc3 format 3. Then 0x0003e8 is 1000 ms, 0x000020 is 32
    // bytes and 0x000014 is 20 ms. The message stream id alone is little-endian: 39300000 reads as
    // 0x3039, or 12345.
    return hex("03 0003e8 000020 08 39300000") + payload + hex("83 000014") + payload + hex("c3") +
           payload + hex("c3") + payload;
}
} // namespace

class TestChunkStream : public QObject {
    Q_OBJECT

private slots:
    void readsHeaderFormatsInPieces_data() {
        QTest::addColumn<qsizetype>("step");
        // The explicit qsizetype is needed because Qt Test checks the type of a value against its
        // column, and a plain 0 would be an int.
        QTest::newRow("whole buffer") << qsizetype(0);
        QTest::newRow("byte by byte") << qsizetype(1);
        // Seven divides neither the 12-byte full header nor the 32-byte payload, so the cuts fall
        // inside both.
        QTest::newRow("odd pieces") << qsizetype(7);
    }

    void readsHeaderFormatsInPieces() {
        QFETCH(qsizetype, step);
        const QByteArray payload = pattern(32, 1);
        ChunkStream reader;
        bool ok;
        const auto messages = readAll(reader, audioExample(payload), step, &ok);
        QVERIFY2(ok, qPrintable(reader.error()));
        QCOMPARE(messages.size(), 4);
        for (int i = 0; i < 4; ++i) {
            // A format 3 header that starts a new message applies the last delta again, giving
            // 1000, 1020, 1040 and 1060.
            QCOMPARE(messages[i].timestamp, quint32(1000 + 20 * i));
            QCOMPARE(messages[i].streamId, quint32(12345));
            QCOMPARE(messages[i].type, quint8(RtmpMessage::Audio));
            QCOMPARE(messages[i].chunkStreamId, quint32(3));
            QCOMPARE(messages[i].payload, payload);
        }
    }

    // Our writer picks the same compact headers as the example.
    void writerUsesCompactHeaders() {
        const QByteArray payload = pattern(32, 1);
        ChunkStream writer;
        QByteArray out;
        for (int i = 0; i < 4; ++i) {
            out += writer.encode(message(RtmpMessage::Audio, 1000 + 20 * i, 12345, payload, 3));
        }
        QCOMPARE(out.toHex(), audioExample(payload).toHex());
    }

    void writerFallsBackToFullHeaders() {
        ChunkStream writer;
        ChunkStream reader;
        const QList<RtmpMessage> sent = {
            message(RtmpMessage::Video, 100, 1, pattern(10, 0), 6),
            message(RtmpMessage::Video, 140, 1, pattern(11, 1), 6), // new length: format 1
            message(RtmpMessage::Video, 130, 1, pattern(11, 2), 6), // time goes back: format 0
            message(RtmpMessage::Video, 150, 2, pattern(11, 3), 6), // other stream: format 0
        };
        // A delta field cannot hold the step from 140 back to 130, and only format 0 carries the
        // message stream id, so the last two messages need full headers.
        const quint8 expectedFormat[] = {0, 1, 0, 0};
        for (int i = 0; i < sent.size(); ++i) {
            const QByteArray bytes = writer.encode(sent[i]);
            // The cast comes before the shift because char may be signed, and a first byte of 0x80
            // or more would then shift as a negative number.
            QCOMPARE(quint8(bytes[0]) >> 6, expectedFormat[i]);
            QVERIFY(reader.feed(bytes));
        }
        const auto received = reader.takeMessages();
        QCOMPARE(received.size(), sent.size());
        for (int i = 0; i < sent.size(); ++i) {
            QCOMPARE(received[i].timestamp, sent[i].timestamp);
            QCOMPARE(received[i].streamId, sent[i].streamId);
            QCOMPARE(received[i].payload, sent[i].payload);
        }
    }

    // A 200-byte message at 128 bytes per chunk with a timestamp beyond 24
    // bits: the continuation chunk repeats the extended timestamp.
    void extendedTimestampOnContinuation() {
        const QByteArray payload = pattern(200, 3);
        // The timestamp field ffffff says that the real one follows in four more bytes. The two
        // groups 01000000 differ in byte order: the first is the little-endian stream id 1, the
        // second the big-endian timestamp 16777216.
        const QByteArray bytes = hex("04 ffffff 0000c8 09 01000000 01000000") + payload.left(128) +
                                 hex("c4 01000000") + payload.mid(128);
        ChunkStream reader;
        bool ok;
        const auto messages = readAll(reader, bytes, 1, &ok);
        QVERIFY2(ok, qPrintable(reader.error()));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].timestamp, quint32(0x01000000));
        QCOMPARE(messages[0].payload, payload);

        ChunkStream writer;
        QCOMPARE(writer.encode(message(RtmpMessage::Video, 0x01000000, 1, payload, 4)).toHex(),
                 bytes.toHex());
    }

    // The peer raises its chunk size between two chunks of one message on
    // another chunk stream; the rest of that message comes in one chunk.
    void chunkSizeChangeMidMessage() {
        const QByteArray payload = pattern(300, 5);
        // 0x12c declares 300 bytes, of which 128 come first. The control message on chunk stream 2
        // then sets the size to 0xc8, or 200, so the remaining 172 bytes fit in one chunk; at 128
        // they would need another header after 128 of them.
        const QByteArray bytes = hex("06 000000 00012c 09 01000000") + payload.left(128) +
                                 hex("02 000000 000004 01 00000000 000000c8") + hex("c6") +
                                 payload.mid(128);
        ChunkStream reader;
        bool ok;
        const auto messages = readAll(reader, bytes, 1, &ok);
        QVERIFY2(ok, qPrintable(reader.error()));
        QCOMPARE(reader.inChunkSize(), quint32(200));
        // The size change is applied by the reader and not handed out as a message.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].payload, payload);
    }

    void writerChunkSizeReachesReader() {
        ChunkStream writer;
        ChunkStream reader;
        const RtmpMessage big = message(RtmpMessage::Video, 0, 1, pattern(10000, 9), 6);
        QByteArray bytes = writer.encode(big);
        // setOutChunkSize() only returns the announcement. It has to be encoded between the two
        // big messages, or the reader would go on cutting at 128 bytes.
        bytes += writer.encode(writer.setOutChunkSize(4096));
        const QByteArray after = writer.encode(big);
        // At 4096 the payload splits into 4096, 4096 and 1808 bytes. The first header is one byte
        // too, since the message repeats the previous one in all its header fields.
        QCOMPARE(after.size(), 10000 + 1 + 1 + 1); // two continuation headers only
        bytes += after;
        QVERIFY(reader.feed(bytes));
        const auto messages = reader.takeMessages();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[0].payload, big.payload);
        QCOMPARE(messages[1].payload, big.payload);
    }

    void tinyChunkSizeAnnouncedWhole_data() {
        QTest::addColumn<quint32>("size");
        // The announcement has a 4-byte payload, so 1 and 3 are shorter than it and 4 just holds
        // it.
        QTest::newRow("1") << quint32(1);
        QTest::newRow("3") << quint32(3);
        QTest::newRow("4") << quint32(4);
    }

    // The announcement goes out at the size the peer still reads, even
    // when the new size is shorter than the announcement itself.
    void tinyChunkSizeAnnouncedWhole() {
        QFETCH(quint32, size);
        ChunkStream writer;
        ChunkStream reader;
        // Cut at a new size of 1, the announcement would need four chunks, while the reader still
        // expects its 4 bytes in one.
        QByteArray bytes = writer.encode(writer.setOutChunkSize(size));
        QCOMPARE(writer.outChunkSize(), size);
        const RtmpMessage data = message(RtmpMessage::Amf0Data, 0, 1, pattern(10, 2), 5);
        bytes += writer.encode(data);
        bool ok;
        const auto messages = readAll(reader, bytes, 0, &ok);
        QVERIFY2(ok, qPrintable(reader.error()));
        QCOMPARE(reader.inChunkSize(), size);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].payload, data.payload);
    }

    void chunkedOnceForManyWriters_data() {
        QTest::addColumn<quint32>("chunkSize");
        QTest::addColumn<bool>("sameBytes");
        QTest::newRow("the size it was cut for") << quint32(128) << true;
        QTest::newRow("another size") << quint32(4096) << false;
    }

    // Writers with different histories send one message cut once; what
    // each writes after it still reads back, its headers relative to it.
    void chunkedOnceForManyWriters() {
        QFETCH(quint32, chunkSize);
        QFETCH(bool, sameBytes);
        const RtmpMessage shared = message(RtmpMessage::Amf0Command, 0, 0, pattern(300, 4), 3);
        const RtmpMessage next = message(RtmpMessage::Amf0Command, 0, 0, pattern(300, 8), 3);
        const rtmp::ChunkedMessage chunked(shared);
        const QByteArray first = chunked.bytes(128);

        ChunkStream fresh;
        ChunkStream used;
        QByteArray usedBytes = used.encode(used.setOutChunkSize(chunkSize));
        // Gives this writer a past on chunk stream 3: a shorter message at time 5, later than the
        // shared message's time 0.
        usedBytes += used.encode(message(RtmpMessage::Amf0Command, 5, 0, "abc", 3));
        const QByteArray fromFresh = fresh.encode(chunked);
        const QByteArray fromUsed = used.encode(chunked);
        // Compares pointers, not contents: the writer must hand out the very buffer that
        // bytes(128) returned, without a copy.
        QCOMPARE(fromFresh.constData() == first.constData(), true);
        QCOMPARE(fromUsed.constData() == first.constData(), sameBytes);

        // `next` is encoded after the shared message, so its header may leave out what that
        // message said. This shows whether each writer kept its history up to date when it sent
        // bytes it had not cut itself.
        const QList<QByteArray> streams = {fromFresh + fresh.encode(next),
                                           usedBytes + fromUsed + used.encode(next)};
        for (const QByteArray& bytes : streams) {
            ChunkStream reader;
            bool ok;
            const auto messages = readAll(reader, bytes, 0, &ok);
            QVERIFY2(ok, qPrintable(reader.error()));
            QCOMPARE(messages.size() >= 2, true);
            // Counts from the end because the used writer's stream also starts with the "abc"
            // message.
            QCOMPARE(messages[messages.size() - 2].payload, shared.payload);
            QCOMPARE(messages.last().payload, next.payload);
        }
    }

    void abortDropsPartialMessage() {
        // 128 of 300 bytes arrive, then message type 2 aborts chunk stream 6, the id in its
        // payload. Without the abort, the reader would still be waiting for 172 bytes there when
        // the new full header comes.
        const QByteArray bytes = hex("06 000000 00012c 09 01000000") + pattern(128, 0) +
                                 hex("02 000000 000004 02 00000000 00000006") +
                                 hex("06 000010 000002 09 01000000 abcd");
        ChunkStream reader;
        QVERIFY(reader.feed(bytes));
        const auto messages = reader.takeMessages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].payload, hex("abcd"));
        QCOMPARE(messages[0].timestamp, quint32(16));
    }

    void chunkStreamIdEncodings_data() {
        QTest::addColumn<quint32>("csid");
        QTest::addColumn<int>("basicHeaderSize");
        QTest::newRow("one byte") << quint32(63) << 1;
        QTest::newRow("two bytes, lowest") << quint32(64) << 2;
        QTest::newRow("two bytes, highest") << quint32(319) << 2;
        // Ids up to 63 fit in the first byte. One further byte holds the id less 64, up to 255 +
        // 64 = 319; two reach 65535 + 64 = 65599.
        QTest::newRow("three bytes, lowest") << quint32(320) << 3;
        QTest::newRow("three bytes, highest") << quint32(65599) << 3;
    }

    void chunkStreamIdEncodings() {
        QFETCH(quint32, csid);
        QFETCH(int, basicHeaderSize);
        ChunkStream writer;
        ChunkStream reader;
        // Three chunks: the continuation headers have the same basic header.
        const QByteArray payload = pattern(300, 4);
        const QByteArray bytes = writer.encode(message(RtmpMessage::Amf0Data, 7, 1, payload, csid));
        // 300 bytes make chunks of 128, 128 and 44. Only the first has the 11-byte message header,
        // so id 64 gives 6 + 11 + 300 = 317 bytes.
        QCOMPARE(bytes.size(), 3 * basicHeaderSize + 11 + 300);
        QVERIFY(reader.feed(bytes));
        const auto messages = reader.takeMessages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].chunkStreamId, csid);
        QCOMPARE(messages[0].payload, payload);
    }

    // Streams whose messages are complete hold nothing, so any number of
    // them may be used one after another.
    void chunkStreamLimitCountsPartialMessages() {
        ChunkStream::Limits limits;
        limits.maxChunkStreams = 2;
        ChunkStream writer;
        ChunkStream reader(limits);
        for (quint32 csid = 3; csid < 303; ++csid) {
            QVERIFY2(reader.feed(writer.encode(message(RtmpMessage::Amf0Data, 0, 1, "ab", csid))),
                     qPrintable(reader.error()));
        }
        QCOMPARE(reader.takeMessages().size(), 300);
        QVERIFY(reader.feed(hex("05 000000 0000c8 09 01000000") + pattern(128, 0) +
                            hex("06 000000 0000c8 09 01000000") + pattern(128, 0)));
        // Chunk streams 5 and 6 now each wait for 72 bytes, which uses up the limit of 2. The
        // third is refused on its header alone, before any payload.
        QVERIFY(!reader.feed(hex("07 000000 0000c8 09 01000000")));
    }

    // Large messages in the smallest chunks cost allocations in proportion
    // to the message, not to its square. The bytes come in network-sized
    // pieces, so an assembly that copies the partial message per chunk
    // fails on the first piece.
    void assemblyAllocatesOnce_data() {
        QTest::addColumn<qsizetype>("messageSize");
        QTest::addColumn<quint32>("chunkSize");
        QTest::newRow("1 MB in 1-byte chunks") << qsizetype(1 << 20) << quint32(1);
        QTest::newRow("4 MB in 128-byte chunks") << qsizetype(4 << 20) << quint32(128);
    }

    void assemblyAllocatesOnce() {
        if (!AllocationCounter::available()) {
            QSKIP("allocations cannot be counted in this build");
        }
        QFETCH(qsizetype, messageSize);
        QFETCH(quint32, chunkSize);
        QByteArray size(4, Qt::Uninitialized);
        qToBigEndian(chunkSize, size.data());
        // The announcement is written by hand with a big-endian size, so the writer's own,
        // returned by setOutChunkSize() below, is not needed.
        QByteArray wire = hex("02 000000 000004 01 00000000") + size;
        ChunkStream writer;
        writer.setOutChunkSize(chunkSize);
        const RtmpMessage video = message(RtmpMessage::Video, 0, 1, pattern(messageSize, 3),
                                          RtmpMessage::VideoChunkStream);
        wire += writer.encode(video);

        ChunkStream reader;
        QList<RtmpMessage> messages;
        // The message itself, and the chunk stream tables.
        const quint64 bound = quint64(messageSize) + 64 * 1024;
        {
            // Starts after the wire bytes are built, so that only reading is measured. The pieces
            // are passed by pointer, which avoids making a QByteArray for each inside this block.
            AllocationCounter allocations;
            for (qsizetype i = 0; i < wire.size(); i += 65536) {
                QVERIFY2(reader.feed(wire.constData() + i, qMin<qsizetype>(65536, wire.size() - i)),
                         qPrintable(reader.error()));
                // Checked after every piece, so a failure shows how far the input had got.
                QVERIFY2(allocations.bytes() <= bound,
                         qPrintable(QStringLiteral("%1 bytes allocated after %2 bytes fed")
                                        .arg(allocations.bytes())
                                        .arg(i)));
            }
            messages = reader.takeMessages();
        }
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].payload, video.payload);
    }

    void rejectsHostileInput_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("maxChunkStreams");
        // Formats 3 and 2 lean on an earlier header for length and type, and chunk stream 5 has
        // none yet.
        QTest::newRow("format 3 on a new chunk stream") << hex("c5 00") << 256;
        QTest::newRow("format 2 on a new chunk stream") << hex("85 000001 00") << 256;
        QTest::newRow("message over the size limit") << hex("05 000000 ffffff 09 01000000") << 256;
        QTest::newRow("chunk size zero") << hex("02 000000 000004 01 00000000 00000000") << 256;
        // A chunk size has 31 usable bits; the top one must be zero.
        QTest::newRow("chunk size with top bit")
            << hex("02 000000 000004 01 00000000 80000000") << 256;
        QTest::newRow("short chunk size") << hex("02 000000 000002 01 00000000 0001") << 256;
        // Three messages of 200 bytes, each waiting for its second chunk.
        QTest::newRow("too many chunk streams with a partial message")
            << hex("05 000000 0000c8 09 01000000") + pattern(128, 0) +
                   hex("06 000000 0000c8 09 01000000") + pattern(128, 0) +
                   hex("07 000000 0000c8 09 01000000") + pattern(128, 0)
            << 2;
        // Each declares 600 bytes and sends one chunk: together over 1000.
        QTest::newRow("too many bytes being assembled")
            << hex("05 000000 000258 09 01000000") + pattern(128, 0) +
                   hex("06 000000 000258 09 01000000") + pattern(128, 0)
            << 256;
    }

    void rejectsHostileInput() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, maxChunkStreams);
        ChunkStream::Limits limits;
        limits.maxMessageSize = 4096;
        limits.maxChunkStreams = maxChunkStreams;
        // Declared lengths count, not bytes received: 600 + 600 passes 1000 although only 256
        // payload bytes arrive. The row with three partial messages declares just 600 in total, so
        // it can fail only on the number of chunk streams.
        limits.maxPendingBytes = 1000;
        ChunkStream reader(limits);
        QVERIFY(!reader.feed(bytes));
        QVERIFY(!reader.error().isEmpty());
        // This is a well-formed header of an empty message, so a refusal here can only come from
        // the earlier error.
        QVERIFY(!reader.feed(hex("03 000000 000000 14 00000000"))); // stays dead
    }
};

QTEST_GUILESS_MAIN(TestChunkStream)
#include "tst_chunkstream.moc"
