// What the first use of a service loaded on first use costs the window's
// thread: the first face check opens the face module (and OpenCV with it)
// and reads the cascade; the first played message opens the multimedia
// module (Qt Multimedia) here and the codec module (FFmpeg) on the
// decoder's thread; the first broadcast, in a fresh process of its own
// (this program with --broadcast), opens the multimedia module and starts
// the codec module opening while it connects to the dev stack's media
// server and publishes for a second. Prints the longest gap between the
// ticks of a 1 ms timer on the main thread while each runs, beside a frame
// at 60 Hz, and the wall time to the answer.

#include "BenchTable.h"
#include "ModuleCameraPublisher.h"
#include "MultimediaModule.h"
#include "OpenCvFaceDetector.h"
#include "support/DevStack.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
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

// A fresh process: the first broadcast of an app that has played nothing.
int firstBroadcast() {
    DevStack stack;
    if (!stack.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(stack.errorString()));
        return 1;
    }
    ModuleCameraPublisher publisher(QStringLiteral("test-pattern"));
    QStringList statuses;
    QObject::connect(&publisher, &CameraPublisher::status,
                     [&statuses](const QString& text) { statuses.append(text); });
    const FirstUse broadcast = watch([&](std::function<void()> done) {
        publisher.setParameters({});
        publisher.start(stack.mediaUrl().toString(), QStringLiteral("first-use"), {});
        QTimer::singleShot(1000, done);
    });
    publisher.stop();
    if (!statuses.contains(CameraPublisher::publishingStatus)) {
        std::fprintf(stderr, "the first broadcast did not publish: %s\n",
                     qPrintable(statuses.join(QStringLiteral(", "))));
        return 1;
    }
    printRow(
        QStringLiteral("first broadcast (multimedia module opened then), over its first second"),
        broadcast);
    return 0;
}

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--broadcast"))) {
        return firstBroadcast();
    }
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

    // A message the decoder refuses still opens the codec module on the
    // decoder's thread, and says so when that fails; the watch runs a
    // second, long enough for the module to open.
    std::unique_ptr<media::StreamPlayback> playback;
    QString unavailable;
    const FirstUse play = watch([&](std::function<void()> done) {
        if (media::Multimedia* multimedia = MultimediaModule::services()) {
            media::StreamPlayback::Events events;
            events.unavailable = [&unavailable](const QString& reason) { unavailable = reason; };
            playback = multimedia->playback(std::move(events));
            playback->video(0, QByteArray::fromHex("1700000000"));
        }
        QTimer::singleShot(1000, done);
    });
    if (!playback || !unavailable.isEmpty()) {
        std::fprintf(stderr, "the first play did not open its modules: %s%s\n",
                     qPrintable(MultimediaModule::error()), qPrintable(unavailable));
        return 1;
    }
    printRow(
        QStringLiteral("first player open (multimedia and codec modules opened then), over its "
                       "first second"),
        play);
    playback.reset();

    QProcess broadcast;
    broadcast.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    broadcast.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--broadcast")});
    if (!broadcast.waitForFinished(60000) || broadcast.exitCode() != 0) {
        return 1;
    }
    std::fputs(broadcast.readAllStandardOutput().constData(), stdout);
    return 0;
}
