// StreamPresenter fed by a scripted stream: what reaches a plain QVideoSink,
// a picture window's sink and the sound server, and that nothing does once
// it is gone.
#include "NetStream.h"
#include "PictureSink.h"
#include "StreamPresenter.h"
#include "TestPattern.h"
#include "media/EncodedPattern.h"
#include "media/FrameLog.h"
#include "support/NullSoundServer.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

using media::StreamPresenter;
using media::TestPattern;

namespace {
// A stream with no connection whose media signals the test emits itself,
// as the buffer would at play time.
struct ScriptedStream {
    rtmp::NetStream stream{nullptr};

    void send(const EncodedPattern& pattern, qsizetype videoFrom = 0, qsizetype count = -1) {
        for (const auto& message : pattern.video.mid(videoFrom, count)) {
            emit stream.videoReceived(message.timestamp, message.body);
        }
    }
    void sendAudio(const EncodedPattern& pattern) {
        for (const auto& message : pattern.audio) {
            emit stream.audioReceived(message.timestamp, message.body);
        }
    }
};

// A picture window's stand-in: notes every picture it is handed.
struct PictureLog : PictureSink {
    QSize size;
    QList<QImage> pictures;

    explicit PictureLog(QSize size)
        : size(size) {}
    QSize pixelSize() const override { return size; }
    void showPicture(const QImage& picture) override { pictures.append(picture); }
};

qint64 captureTimeOf(int frame) {
    return EncodedPattern::baseTime + frame * (1000 / 15);
}
} // namespace

class TestStreamPresenter : public QObject {
    Q_OBJECT

    NullSoundServer m_sound;
    EncodedPattern m_pattern;

private slots:
    void initTestCase() {
        QVERIFY2(m_sound.start(), "pulseaudio (installed by scripts/setup) did not start");
        m_pattern = EncodedPattern::make({320, 240, 300000, 15}, 30);
        QVERIFY(m_pattern.video.size() == 31);
        // The scripted stream has no connection, and says so.
        QLoggingCategory::setFilterRules("brizzolan.rtmp.stream.warning=false");
    }

    void cleanup() { QTRY_COMPARE(m_sound.playingStreams(), 0); }

    void picturesReachTheSink() {
        ScriptedStream source;
        FrameLog log(EncodedPattern::baseTime);
        StreamPresenter presenter(&source.stream);
        QSignalSpy first(&presenter, &StreamPresenter::firstFrame);
        QSignalSpy size(&presenter, &StreamPresenter::videoSizeChanged);
        presenter.setVideoSink(&log.sink);
        for (int i = 0; i < 5; ++i) {
            source.send(m_pattern, i, 1);
            QTRY_COMPARE(log.sizes.size(), i);
            QTest::qWait(30);
        }
        QTRY_COMPARE(log.sizes.size(), 4); // the header, then four pictures
        QCOMPARE(log.sizes.last(), QSize(320, 240));
        QCOMPARE(log.captureTimes, (QList<qint64>{captureTimeOf(0), captureTimeOf(1),
                                                  captureTimeOf(2), captureTimeOf(3)}));
        QCOMPARE(first.size(), 1);
        QCOMPARE(size.size(), 1);
        QCOMPARE(presenter.videoSize(), QSize(320, 240));
    }

    // A screen slower than the stream gets the newest picture, not a queue.
    void slowScreenGetsNewestOnly() {
        ScriptedStream source;
        FrameLog log(EncodedPattern::baseTime);
        StreamPresenter presenter(&source.stream);
        presenter.setVideoSink(&log.sink);
        source.send(m_pattern);
        // This thread is busy: the decoder finishes everything meanwhile.
        QThread::msleep(1500);
        QTRY_VERIFY(!log.captureTimes.isEmpty());
        QTest::qWait(200);
        QVERIFY2(log.captureTimes.size() < 5, qPrintable(QString::number(log.sizes.size())));
        QCOMPARE(log.captureTimes.last(), captureTimeOf(29));
    }

    void sinkSetLaterShowsNewestAtOnce() {
        ScriptedStream source;
        StreamPresenter presenter(&source.stream);
        QSignalSpy first(&presenter, &StreamPresenter::firstFrame);
        QSignalSpy size(&presenter, &StreamPresenter::videoSizeChanged);
        source.send(m_pattern, 0, 4);
        QTRY_COMPARE(size.size(), 1);
        QTest::qWait(200);
        QCOMPARE(first.size(), 0);
        FrameLog log(EncodedPattern::baseTime);
        presenter.setVideoSink(&log.sink);
        QCOMPARE(log.captureTimes, QList<qint64>{captureTimeOf(2)});
        QCOMPARE(first.size(), 1);
        presenter.setVideoSink(nullptr);
        source.send(m_pattern, 4, 2);
        QTest::qWait(300);
        QCOMPARE(log.captureTimes.size(), 1);
    }

    // A picture window gets its pictures ready at its pixel size, the
    // 4:3 picture between black bars in a square window; one set later
    // gets the newest at once at its own size, and the first none after.
    void picturesReachAPictureSinkFitted() {
        ScriptedStream source;
        PictureLog square({480, 480});
        StreamPresenter presenter(&source.stream);
        QSignalSpy shown(&presenter, &StreamPresenter::pictureShown);
        QSignalSpy first(&presenter, &StreamPresenter::firstFrame);
        presenter.setPictureSink(&square);
        for (int i = 0; i < 4; ++i) {
            source.send(m_pattern, i, 1);
            QTRY_COMPARE(square.pictures.size(), i);
            QTest::qWait(30);
        }
        QTRY_COMPARE(square.pictures.size(), 3);
        QCOMPARE(shown.size(), 3);
        QCOMPARE(first.size(), 1);
        for (int i = 0; i < 3; ++i) {
            const QImage& picture = square.pictures[i];
            QCOMPARE(picture.size(), QSize(480, 480));
            QCOMPARE(picture.pixel(240, 20), qRgb(0, 0, 0));
            QCOMPARE(picture.pixel(240, 460), qRgb(0, 0, 0));
            QCOMPARE(TestPattern::readCaptureTime(picture.copy(0, 60, 480, 360),
                                                  EncodedPattern::baseTime),
                     captureTimeOf(i));
        }

        PictureLog later({320, 240});
        presenter.setPictureSink(&later);
        QCOMPARE(later.pictures.size(), 1);
        QCOMPARE(later.pictures[0].size(), QSize(320, 240));
        QCOMPARE(TestPattern::readCaptureTime(later.pictures[0], EncodedPattern::baseTime),
                 captureTimeOf(2));
        source.send(m_pattern, 4, 1);
        QTRY_COMPARE(later.pictures.size(), 2);
        QCOMPARE(later.pictures[1].size(), QSize(320, 240));
        QCOMPARE(square.pictures.size(), 3);
        QCOMPARE(shown.size(), 5);
    }

    // Sound plays until muted, and video goes on while muted.
    void soundPlaysAndMutes() {
        ScriptedStream source;
        FrameLog log(EncodedPattern::baseTime);
        StreamPresenter presenter(&source.stream);
        presenter.setVideoSink(&log.sink);
        source.sendAudio(m_pattern);
        QTRY_VERIFY(presenter.isPlayingAudio());
        QTRY_COMPARE(m_sound.playingStreams(), 1);
        presenter.setAudioEnabled(false);
        QVERIFY(!presenter.isPlayingAudio());
        QTRY_COMPARE(m_sound.playingStreams(), 0);
        source.sendAudio(m_pattern);
        source.send(m_pattern, 0, 3);
        QTRY_VERIFY(!log.sizes.isEmpty());
        QCOMPARE(m_sound.playingStreams(), 0);
        presenter.setAudioEnabled(true);
        source.sendAudio(m_pattern);
        QTRY_COMPARE(m_sound.playingStreams(), 1);
    }

    // Gone means gone: no picture and no sound after the destructor, even
    // with media still queued for the decoder.
    void destroyedStopsEverything() {
        ScriptedStream source;
        FrameLog log(EncodedPattern::baseTime);
        auto presenter = std::make_unique<StreamPresenter>(&source.stream);
        presenter->setVideoSink(&log.sink);
        source.sendAudio(m_pattern);
        source.send(m_pattern, 0, 2);
        QTRY_COMPARE(log.sizes.size(), 1);
        QTRY_COMPARE(m_sound.playingStreams(), 1);
        source.send(m_pattern, 2);
        presenter.reset();
        const qsizetype shown = log.sizes.size();
        QCOMPARE(m_sound.playingStreams(), 0);
        source.send(m_pattern);
        source.sendAudio(m_pattern);
        QTest::qWait(500);
        QCOMPARE(log.sizes.size(), shown);
        QCOMPARE(m_sound.playingStreams(), 0);
    }
};

QTEST_MAIN(TestStreamPresenter)
#include "tst_stream_presenter.moc"
