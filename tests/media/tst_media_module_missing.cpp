// Without the codec module the media layer says so and decodes and encodes
// nothing; a process of its own, since the module is opened once.
#include "EncoderWorker.h"
#include "MediaModule.h"
#include "NetStream.h"
#include "StreamPresenter.h"
#include "media/EncodedPattern.h"
#include "media/FrameLog.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

namespace {
// A path where no file can be, kept in one constant because a test below also looks for it in the
// message the presenter gives.
const QString missingModule = QStringLiteral("/nonexistent/libbrizzolan_media_codecs.so");
}

class TestMediaModuleMissing : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Qt Test runs this before the test functions, so the path is set before a presenter or an
        // encoder worker exists.
        media::MediaModule::setPath(missingModule);
        QLoggingCategory::setFilterRules(
            "brizzolan.rtmp.stream.warning=false\nbrizzolan.media.module.warning=false");
    }

    void presenterTellsAndShowsNothing() {
        const EncodedPattern pattern = EncodedPattern::make({320, 240, 300000, 15}, 3);
        // No connection is needed: the test emits the stream's videoReceived signal itself, with
        // already encoded messages.
        rtmp::NetStream stream(nullptr);
        FrameLog log(EncodedPattern::baseTime);
        media::StreamPresenter presenter(&stream);
        presenter.setVideoSink(&log.sink);
        QSignalSpy unavailable(&presenter, &media::StreamPresenter::unavailable);
        for (const auto& message : pattern.video) {
            emit stream.videoReceived(message.timestamp, message.body);
        }
        QTRY_COMPARE(unavailable.size(), 1);
        QVERIFY(unavailable.first().first().toString().contains(missingModule));
        // Three pictures were sent, so time is left for a second report or a late picture before
        // both are ruled out.
        QTest::qWait(200);
        QCOMPARE(unavailable.size(), 1);
        QVERIFY(log.sizes.isEmpty());
    }

    void encoderDoesNotOpen() {
        media::EncoderWorker worker(std::make_shared<std::atomic<int>>(0));
        QVERIFY(!worker.open({320, 240, 300000, 15}, media::AudioSettings{}));
        // Audio settings were passed to open() too, so the refusal has to cover sound as well as
        // pictures.
        QVERIFY(!worker.hasAudio());
    }
};

QTEST_MAIN(TestMediaModuleMissing)
#include "tst_media_module_missing.moc"
