// What the first use of a service loaded on first use costs the window's
// thread: the first face check opens the face module (and OpenCV with it)
// and reads the cascade. Prints the longest gap between the ticks of a 1 ms
// timer on the main thread while that check runs, beside a frame at 60 Hz,
// and the wall time to the answer.

#include "BenchTable.h"
#include "OpenCvFaceDetector.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QCoreApplication>
#include <QImage>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QImage picture(qEnvironmentVariable("BRIZZOLAN_SOURCE_DIR", BRIZZOLAN_SOURCE_DIR) +
                         "/tests/pictures/face.jpg");
    if (picture.isNull()) {
        std::fprintf(stderr, "no test picture\n");
        return 1;
    }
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
    FaceDetection answer;
    tick.start();
    sinceTick.start();
    wall.start();
    OpenCvFaceDetector detector;
    detector.detect(picture, {}, &app, [&](const FaceDetection& detection) {
        answer = detection;
        loop.quit();
    });
    longestNs = std::max(longestNs, sinceTick.nsecsElapsed());
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    const double answerMs = wall.nsecsElapsed() / 1e6;
    if (answer.failed() || answer.faces.isEmpty()) {
        std::fprintf(stderr, "the first check found no face: %s\n", qPrintable(answer.error));
        return 1;
    }
    const double frameMs = 1000.0 / 60;
    std::printf("first face check answered in %.1f ms\n", answerMs);
    bench::printRow(QStringLiteral("first face check (module opened then), longest main-thread "
                                   "stall; answered in %1 ms")
                        .arg(answerMs, 0, 'f', 0),
                    QStringLiteral("%1 ms").arg(longestNs / 1e6, 0, 'f', 1),
                    QStringLiteral("%1 ms (a frame at 60 Hz)").arg(frameMs, 0, 'f', 1),
                    longestNs / 1e6 / frameMs);
    return 0;
}
