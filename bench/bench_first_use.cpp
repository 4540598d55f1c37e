// What the first use of a service loaded on first use costs the window's
// thread: the first face check opens the face module (and OpenCV with it)
// and reads the cascade; the first played message opens the codec module
// (and FFmpeg with it). Prints the longest gap between the ticks of a 1 ms
// timer on the main thread while each runs, beside a frame at 60 Hz, and
// the wall time to the answer.

#include "BenchTable.h"
#include "MediaModule.h"
#include "NetStream.h"
#include "OpenCvFaceDetector.h"
#include "StreamPresenter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

struct FirstUse {
    double longestStallMs;
    double answerMs;
};

// Runs `use`, which calls `done` once the service has answered, under a
// 1 ms timer on this thread.
FirstUse watch(const std::function<void(std::function<void()> done)>& use) {
    QElapsedTimer wall;
    QElapsedTimer sinceTick;
    qint64 longestNs = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestNs = std::max(longestNs, sinceTick.nsecsElapsed());
        sinceTick.start();
    });
    QEventLoop loop;
    tick.start();
    sinceTick.start();
    wall.start();
    use([&] { loop.quit(); });
    longestNs = std::max(longestNs, sinceTick.nsecsElapsed());
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return {longestNs / 1e6, wall.nsecsElapsed() / 1e6};
}

void printRow(const QString& what, const FirstUse& use) {
    const double frameMs = 1000.0 / 60;
    bench::printRow(what + QStringLiteral(", longest main-thread stall"),
                    QStringLiteral("%1 ms").arg(use.longestStallMs, 0, 'f', 1),
                    QStringLiteral("%1 ms (a frame at 60 Hz)").arg(frameMs, 0, 'f', 1),
                    use.longestStallMs / frameMs);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QImage picture(qEnvironmentVariable("BRIZZOLAN_SOURCE_DIR", BRIZZOLAN_SOURCE_DIR) +
                         "/tests/pictures/face.jpg");
    if (picture.isNull()) {
        std::fprintf(stderr, "no test picture\n");
        return 1;
    }
    FaceDetection answer;
    const FirstUse check = watch([&](std::function<void()> done) {
        auto* detector = new OpenCvFaceDetector({}, &app);
        detector->detect(picture, {}, &app, [&answer, done](const FaceDetection& detection) {
            answer = detection;
            done();
        });
    });
    if (answer.failed() || answer.faces.isEmpty()) {
        std::fprintf(stderr, "the first check found no face: %s\n", qPrintable(answer.error));
        return 1;
    }
    std::printf("first face check answered in %.1f ms\n", check.answerMs);
    printRow(QStringLiteral("first face check (module opened then); answered in %1 ms")
                 .arg(check.answerMs, 0, 'f', 0),
             check);

    // A message the decoder refuses still opens the module on the decoder's
    // thread; asking the module here would wait for it, so the watch runs a
    // second, long enough for the module to open, then checks that it did.
    rtmp::NetStream stream(nullptr);
    std::unique_ptr<media::StreamPresenter> presenter;
    const FirstUse play = watch([&](std::function<void()> done) {
        presenter = std::make_unique<media::StreamPresenter>(&stream);
        emit stream.videoReceived(0, QByteArray::fromHex("1700000000"));
        QTimer::singleShot(1000, done);
    });
    if (!media::MediaModule::codecs()) {
        std::fprintf(stderr, "the codec module did not open: %s\n",
                     qPrintable(media::MediaModule::error()));
        return 1;
    }
    printRow(QStringLiteral("first player open (codec module opened then), over its first second"),
             play);
    return 0;
}
