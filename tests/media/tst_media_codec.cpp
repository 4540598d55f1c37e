// Our encoders against our decoders (libavcodec on both sides), the test
// pattern's capture-time code through that round trip, and what the
// decoder does with input that is not a valid stream.
#include "AvcFormat.h"
#include "FlvTags.h"
#include "MediaDecoder.h"
#include "MediaEncoder.h"
#include "TestPattern.h"
#include "media/EncodedPattern.h"

#include <QTest>

#include <cmath>

using namespace media;

namespace {
QList<QVideoFrame> decodeVideo(MediaDecoder& decoder, const QList<EncodedMedia>& messages) {
    QList<QVideoFrame> frames;
    for (const auto& message : messages) {
        if (auto frame = decoder.video(message.timestamp, message.body)) {
            frames.append(*frame);
        }
    }
    return frames;
}
} // namespace

class TestMediaCodec : public QObject {
    Q_OBJECT

private slots:
    // The publisher's settings: pictures come back at their size, and every
    // one carries its capture time readably, also at the low bit rate.
    void videoRoundTrip_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("bitRate");
        QTest::newRow("640x480 at 34 kbit/s") << 640 << 480 << 34000;
        QTest::newRow("320x240 at 200 kbit/s") << 320 << 240 << 200000;
    }
    void videoRoundTrip() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, bitRate);
        const EncodedPattern encoded =
            EncodedPattern::make({width, height, bitRate, 15}, 45, false);
        QVERIFY(!encoded.video.isEmpty());
        const auto header = rtmp::parseVideoTag(encoded.video.first().body);
        QVERIFY(header && header->packet == rtmp::VideoTag::Packet::SequenceHeader);
        QVERIFY(parseAvcConfiguration(header->data));

        MediaDecoder decoder;
        const QList<QVideoFrame> frames = decodeVideo(decoder, encoded.video);
        QCOMPARE(frames.size(), 45);
        int exact = 0;
        for (qsizetype i = 0; i < frames.size(); ++i) {
            QCOMPARE(frames[i].size(), QSize(width, height));
            QCOMPARE(frames[i].pixelFormat(), QVideoFrameFormat::Format_NV12);
            const auto time = TestPattern::readCaptureTime(frames[i], EncodedPattern::baseTime);
            if (time) {
                // Short of bits the encoder may leave the strip of an
                // earlier picture standing, never show a later one.
                const qint64 stale = EncodedPattern::baseTime + i * (1000 / 15) - *time;
                QVERIFY2(stale >= 0 && stale <= 300, qPrintable(QString::number(stale)));
                exact += stale == 0;
            }
        }
        // Most pictures carry their own time (the encoder is deterministic
        // with one thread; 34 of 45 at 34 kbit/s).
        QVERIFY2(exact >= 30, qPrintable(QString::number(exact)));

        // The pattern's blue background near the top right corner, which
        // nothing else crosses: blue-difference high, red-difference low,
        // so chroma in the wrong order shows.
        QVideoFrame first = frames.first();
        QVERIFY(first.map(QVideoFrame::ReadOnly));
        const uchar* chroma =
            first.bits(1) + (height / 40) * first.bytesPerLine(1) + (width * 19 / 40) * 2;
        const int u = chroma[0];
        const int v = chroma[1];
        first.unmap();
        QVERIFY2(qAbs(u - 153) <= 8 && qAbs(v - 116) <= 8,
                 qPrintable(QStringLiteral("U %1, V %2").arg(u).arg(v)));
    }

    // Key frames at least every 2 s, with rising timestamps.
    void keyFramesAndTimestamps() {
        const EncodedPattern encoded = EncodedPattern::make({640, 480, 34000, 15}, 75, false);
        qint64 lastKey = -1;
        qint64 longestGap = 0;
        quint32 previous = 0;
        for (const auto& message : encoded.video.mid(1)) {
            QVERIFY(message.timestamp >= previous);
            previous = message.timestamp;
            const auto tag = rtmp::parseVideoTag(message.body);
            QVERIFY(tag);
            QCOMPARE(tag->compositionTime, 0);
            if (tag->keyFrame) {
                if (lastKey >= 0) {
                    longestGap = std::max<qint64>(longestGap, message.timestamp - lastKey);
                }
                lastKey = message.timestamp;
            }
        }
        QVERIFY(lastKey > 0);
        QVERIFY2(longestGap > 0 && longestGap <= VideoEncoder::keyFrameIntervalMs,
                 qPrintable(QString::number(longestGap)));
    }

    // AAC at 22050 Hz mono decodes to sound with the beep where the pattern
    // puts it; audio and video share one timeline from 0.
    void audioRoundTrip() {
        const EncodedPattern encoded = EncodedPattern::make({320, 240, 200000, 15}, 45);
        QVERIFY(encoded.audio.size() > 20);
        const auto header = rtmp::parseAudioTag(encoded.audio.first().body);
        QVERIFY(header && header->sequenceHeader && header->codec == rtmp::AudioCodec::Aac);
        QCOMPARE(encoded.audio.first().timestamp, 0u);
        QCOMPARE(encoded.video.first().timestamp, 0u);
        // 1024 samples a frame at 22050 Hz: 46 or 47 ms apart.
        for (qsizetype i = 2; i < encoded.audio.size(); ++i) {
            const quint32 step = encoded.audio[i].timestamp - encoded.audio[i - 1].timestamp;
            QVERIFY2(step == 46 || step == 47, qPrintable(QString::number(step)));
        }

        MediaDecoder decoder;
        QByteArray pcm;
        for (const auto& message : encoded.audio) {
            pcm.append(decoder.audio(message.body));
        }
        const QAudioFormat format = AudioCodecDecoder::outputFormat();
        const qint64 ms = format.durationForBytes(pcm.size()) / 1000;
        QVERIFY2(ms > 2500, qPrintable(QString::number(ms)));
        // The base time is 123 ms into its second: the beep of the next second
        // starts 877 ms in; loudness before and inside it.
        const auto loudness = [&](qint64 fromMs, qint64 toMs) {
            const auto* samples = reinterpret_cast<const qint16*>(pcm.constData());
            const qint64 from = format.framesForDuration(fromMs * 1000) * 2;
            const qint64 to = format.framesForDuration(toMs * 1000) * 2;
            double sum = 0;
            for (qint64 i = from; i < to; ++i) {
                sum += std::abs(int(samples[i]));
            }
            return sum / double(to - from);
        };
        QVERIFY(loudness(300, 700) < 200);
        QVERIFY(loudness(920, 960) > 2000);
    }

    // After a gap in the sound (a source that stalled), stamps follow the
    // source's timestamps again instead of the sample count.
    void audioStampsFollowAGap() {
        AudioEncoder encoder;
        QVERIFY(encoder.open({}));
        const QAudioFormat format = TestPattern::audioFormat(22050);
        QList<EncodedMedia> messages;
        for (int i = 0; i < 10; ++i) {
            messages.append(
                encoder.encode(TestPattern::tone(22050, i * 100, 2205), format, i * 100));
        }
        const quint32 beforeGap = messages.last().timestamp;
        QVERIFY(beforeGap < 1000);
        QList<EncodedMedia> after;
        for (int i = 0; i < 5; ++i) {
            after.append(encoder.encode(TestPattern::tone(22050, 6000 + i * 100, 2205), format,
                                        6000 + i * 100));
        }
        QVERIFY(!after.isEmpty());
        QVERIFY2(after.last().timestamp >= 6000 && after.last().timestamp <= 6500,
                 qPrintable(QString::number(after.last().timestamp)));
    }

    void captureTimeReadsAtAnyScale_data() {
        QTest::addColumn<QSize>("shown");
        QTest::newRow("as made") << QSize(640, 480);
        QTest::newRow("smaller") << QSize(180, 135);
        QTest::newRow("larger") << QSize(1280, 960);
    }
    void captureTimeReadsAtAnyScale() {
        QFETCH(QSize, shown);
        const QImage picture =
            TestPattern::render({640, 480}, EncodedPattern::baseTime, 7).toImage();
        const QImage scaled =
            picture.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QCOMPARE(TestPattern::readCaptureTime(scaled, EncodedPattern::baseTime),
                 std::optional<qint64>(EncodedPattern::baseTime));
    }

    void captureTimeRefusesOtherPictures_data() {
        QTest::addColumn<QImage>("picture");
        QImage black(640, 480, QImage::Format_RGB32);
        black.fill(Qt::black);
        QImage white(640, 480, QImage::Format_RGB32);
        white.fill(Qt::white);
        QImage damaged = TestPattern::render({640, 480}, EncodedPattern::baseTime, 1)
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
        // Flip one block of the time, in the strip's first row along the
        // bottom (rows 432 to 456).
        for (int y = 437; y < 452; ++y) {
            for (int x = 30; x < 50; ++x) {
                damaged.setPixel(x, y, qGray(damaged.pixel(x, y)) < 128 ? 0xFFFFFFFF : 0xFF000000);
            }
        }
        QTest::newRow("black") << black;
        QTest::newRow("white") << white;
        QTest::newRow("one block flipped") << damaged;
        QTest::newRow("too small")
            << TestPattern::render({20, 10}, EncodedPattern::baseTime, 1).toImage();
    }
    void captureTimeRefusesOtherPictures() {
        QFETCH(QImage, picture);
        QCOMPARE(TestPattern::readCaptureTime(picture, EncodedPattern::baseTime), std::nullopt);
    }

    // Input that is not a stream we play: no picture, no sound, no crash;
    // a good stream after it still plays.
    void badInputIsSkipped_data() {
        QTest::addColumn<QList<QByteArray>>("video");
        QTest::addColumn<QList<QByteArray>>("audio");
        const QByteArray garbage = QByteArray::fromHex("17010000000000000aFFFFFFFFFFFFFFFFFFFF");
        QTest::newRow("empty messages") << QList<QByteArray>{{}} << QList<QByteArray>{{}};
        QTest::newRow("no sequence header")
            << QList<QByteArray>{garbage} << QList<QByteArray>{QByteArray::fromHex("af01211a")};
        QTest::newRow("broken sequence headers")
            << QList<QByteArray>{QByteArray::fromHex("1700000000ff"), garbage}
            << QList<QByteArray>{QByteArray::fromHex("af00"), QByteArray::fromHex("af0112")};
        QTest::newRow("other codecs")
            << QList<QByteArray>{QByteArray::fromHex("120000"), QByteArray::fromHex("1401")}
            << QList<QByteArray>{QByteArray::fromHex("2e0000"), QByteArray::fromHex("6201")};
        QTest::newRow("bad packet types") << QList<QByteArray>{QByteArray::fromHex("1709000000")}
                                          << QList<QByteArray>{QByteArray::fromHex("af07")};
        // A real header, then NAL units whose lengths run past the end.
        const EncodedPattern good = EncodedPattern::make({160, 120, 100000, 15}, 1, false);
        QTest::newRow("lengths past the end")
            << QList<QByteArray>{good.video.first().body,
                                 QByteArray::fromHex("1701000000000100006588")}
            << QList<QByteArray>{};
    }
    void badInputIsSkipped() {
        QFETCH(QList<QByteArray>, video);
        QFETCH(QList<QByteArray>, audio);
        MediaDecoder decoder;
        for (const auto& body : video) {
            QVERIFY(!decoder.video(0, body));
        }
        for (const auto& body : audio) {
            QVERIFY(decoder.audio(body).isEmpty());
        }
        const EncodedPattern good = EncodedPattern::make({160, 120, 100000, 15}, 3);
        QCOMPARE(decodeVideo(decoder, good.video).size(), 3);
    }

    // A stream that declares pictures beyond the decoder's bound is refused
    // rather than allocated.
    void hugePicturesAreRefused() {
        const EncodedPattern huge = EncodedPattern::make({2560, 1600, 500000, 15}, 2, false);
        QVERIFY(!huge.video.isEmpty());
        MediaDecoder decoder;
        QVERIFY(decodeVideo(decoder, huge.video).isEmpty());
    }
};

QTEST_MAIN(TestMediaCodec)
#include "tst_media_codec.moc"
