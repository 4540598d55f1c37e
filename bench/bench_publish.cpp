// Publishing, ours beside ffmpeg in the same run:
//   - the window's thread per published picture: our desktop publisher with
//     its test pattern (640x480, 15 fps, 34 kbit/s) publishing to nginx-rtmp
//     from this process; the main thread's CPU time over 1 s windows over
//     the pictures sent in them, median of the windows; the anchor is the
//     goal, 0.5 ms;
//   - the same frames encoded: 60 s of the test pattern and its tone as raw
//     YUV 4:2:0 and PCM files, encoded by our publisher's encoders (this
//     program with --encode) and by ffmpeg with libx264 and AAC at the same
//     settings; CPU seconds of each, medians of paired runs;
//   - a link too slow: our publisher at 400 kbit/s behind a relay throttled
//     to 100 kbit/s for two minutes, ffmpeg watching the stream from the
//     server; the longest wait for a new picture there (goal 2 s), and
//     whether the publisher stayed connected.
//
//   bench_publish [--throttled-seconds S]      (120)
//   bench_publish --encode YUV PCM             (its own child)

#include "BenchTable.h"
#include "DesktopCameraPublisher.h"
#include "MediaEncoder.h"
#include "StreamPublisher.h"
#include "TestPattern.h"
#include "support/NginxRtmp.h"
#include "support/ThrottledRelay.h"
#include "video/PatternFiles.h"
#include "video/PipeReader.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>

#include <cstdio>

namespace {
constexpr QSize videoSize = pattern::size;
constexpr int frameRate = pattern::frameRate;
constexpr int encodeSeconds = 60;
constexpr int sampleRate = pattern::sampleRate;
constexpr int slowBitRate = 400000;
constexpr int linkBitsPerSecond = 100000;
constexpr double threadGoalMs = 0.5;
constexpr double pictureGapGoalMs = 2000;

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

double childrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of one child run to its end; -1 when it failed.
double runChild(const QString& program, const QStringList& arguments) {
    const double before = childrenCpuSeconds();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        std::fprintf(stderr, "bench_publish: %s failed\n", qPrintable(program));
        return -1;
    }
    return childrenCpuSeconds() - before;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    return QTest::qWaitFor(done, timeoutMs);
}

PublisherParameters parameters(int videoBitRate) {
    PublisherParameters p;
    p.videoWidth = videoSize.width();
    p.videoHeight = videoSize.height();
    p.videoBitRate = videoBitRate;
    p.frameRate = frameRate;
    return p;
}

// The main thread's milliseconds per picture sent, per 1 s window.
std::vector<double> threadPerPicture(const NginxRtmp& nginx, int windows) {
    DesktopCameraPublisher publisher(DesktopCameraPublisher::testPatternChoice);
    publisher.setParameters(parameters(34000));
    publisher.start(nginx.url("live"), QStringLiteral("thread"), QRect());
    std::vector<double> perPicture;
    if (!waitFor([&] { return publisher.isPublishing(); }, 15000)) {
        std::fprintf(stderr, "bench_publish: our publisher did not start\n");
        return perPicture;
    }
    // The app's own event loop, not a test's polling wait, runs meanwhile.
    const auto runFor = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    runFor(2000);
    for (int i = 0; i < windows; ++i) {
        const double cpu = threadCpuMs();
        const qint64 sent = publisher.stream().videoMessagesSent();
        runFor(1000);
        const qint64 pictures = publisher.stream().videoMessagesSent() - sent;
        if (pictures > 0) {
            perPicture.push_back((threadCpuMs() - cpu) / double(pictures));
        }
    }
    publisher.stop();
    return perPicture;
}

// Our publisher's encoders over the raw files, as the encoding thread runs
// them: each picture arrives in a frame of its own.
int encodeFiles(const QString& yuvPath, const QString& pcmPath) {
    QFile yuv(yuvPath);
    QFile pcm(pcmPath);
    if (!yuv.open(QIODevice::ReadOnly) || !pcm.open(QIODevice::ReadOnly)) {
        return 1;
    }
    media::MediaEncoder encoder;
    if (!encoder.open({videoSize.width(), videoSize.height(), 34000, frameRate},
                      media::AudioSettings{sampleRate, 22000})) {
        return 1;
    }
    const QAudioFormat format = media::TestPattern::audioFormat(sampleRate);
    const qsizetype pcmBytes = qsizetype(sampleRate / frameRate) * 2;
    qint64 bytes = 0;
    for (int i = 0;; ++i) {
        QVideoFrame frame(QVideoFrameFormat(videoSize, QVideoFrameFormat::Format_YUV420P));
        frame.map(QVideoFrame::WriteOnly);
        bool complete = true;
        for (int plane = 0; plane < 3 && complete; ++plane) {
            const int width = plane == 0 ? videoSize.width() : videoSize.width() / 2;
            const int rows = plane == 0 ? videoSize.height() : videoSize.height() / 2;
            for (int row = 0; row < rows && complete; ++row) {
                complete = yuv.read(reinterpret_cast<char*>(frame.bits(plane)) +
                                        qsizetype(row) * frame.bytesPerLine(plane),
                                    width) == width;
            }
        }
        frame.unmap();
        if (!complete) {
            break;
        }
        const qint64 at = qint64(i) * 1000 / frameRate;
        for (const auto& message : encoder.encodeVideo(frame, at)) {
            bytes += message.body.size();
        }
        for (const auto& message : encoder.encodeAudio(pcm.read(pcmBytes), format, at)) {
            bytes += message.body.size();
        }
    }
    std::fprintf(stderr, "ours: %lld bytes of media\n", bytes);
    return 0;
}

struct SlowLink {
    double longestGapMs = 0;
    qint64 pictures = 0;
    int episodes = 0;
    bool stayedConnected = false;
};

SlowLink throttled(const NginxRtmp& nginx, int seconds) {
    SlowLink result;
    ThrottledRelay relay;
    relay.setRate(linkBitsPerSecond / 8);
    if (!relay.listen(nginx.port())) {
        return result;
    }
    DesktopCameraPublisher publisher(DesktopCameraPublisher::testPatternChoice);
    bool closed = false;
    QObject::connect(&publisher, &CameraPublisher::status, [&](const QString& text) {
        closed = closed || text == CameraPublisher::closedStatus;
    });
    publisher.setParameters(parameters(slowBitRate));
    publisher.start(QStringLiteral("rtmp://127.0.0.1:%1/live").arg(relay.port()),
                    QStringLiteral("slow"), QRect());
    if (!waitFor([&] { return publisher.isPublishing(); }, 20000)) {
        std::fprintf(stderr, "bench_publish: the throttled publisher did not start\n");
        return result;
    }
    // Told on the stream's connection thread, counted on this one.
    QObject::connect(&publisher.stream(), &media::StreamPublisher::videoDropStarted, &publisher,
                     [&] { ++result.episodes; });
    PipeReader viewer(nginx.url("live/slow"), videoSize);
    if (!waitFor([&] { return !viewer.latencies().isEmpty(); }, 30000)) {
        std::fprintf(stderr, "bench_publish: the viewer saw no picture\n");
        return result;
    }
    const qint64 from = viewer.latencies().samples().front().shownAt;
    QTest::qWait(seconds * 1000);
    const qint64 to = QDateTime::currentMSecsSinceEpoch();
    qint64 previous = from;
    for (const auto& sample : viewer.latencies().samples()) {
        result.longestGapMs = std::max(result.longestGapMs, double(sample.shownAt - previous));
        previous = sample.shownAt;
        ++result.pictures;
    }
    result.longestGapMs = std::max(result.longestGapMs, double(to - previous));
    result.stayedConnected = !closed && publisher.isPublishing();
    std::printf("slow link: %lld pictures seen in %d s, %d drop episodes, %lld bytes upstream\n",
                result.pictures, seconds, result.episodes, relay.bytesUpstream());
    publisher.stop();
    return result;
}

int measure(int throttledSeconds) {
    if (const QString why = NginxRtmp::unavailableReason(); !why.isEmpty()) {
        std::fprintf(stderr, "bench_publish: %s\n", qPrintable(why));
        return 1;
    }
    NginxRtmp nginx;
    QString error;
    if (!nginx.start(&error)) {
        std::fprintf(stderr, "bench_publish: %s\n", qPrintable(error));
        return 1;
    }

    const std::vector<double> perPicture = threadPerPicture(nginx, 20);
    if (perPicture.empty()) {
        return 1;
    }
    const double threadMs = bench::median(perPicture);
    bench::printRow("window's thread per published picture, median ms (goal 0.5)",
                    QStringLiteral("%1 ms").arg(threadMs, 0, 'f', 3),
                    QStringLiteral("%1 ms").arg(threadGoalMs, 0, 'f', 1), threadMs / threadGoalMs);

    QTemporaryDir dir;
    const QString yuv = dir.filePath("pattern.yuv");
    const QString pcm = dir.filePath("pattern.pcm");
    if (!pattern::writeFiles(yuv, pcm, encodeSeconds)) {
        return 1;
    }
    std::vector<double> ours, anchor, ratios;
    for (int round = 0; round < 3; ++round) {
        const double o = runChild(QCoreApplication::applicationFilePath(), {"--encode", yuv, pcm});
        const double a =
            runChild("ffmpeg", pattern::ffmpegArguments(yuv, pcm, false, 34000, "/dev/null"));
        if (o <= 0 || a <= 0) {
            return 1;
        }
        std::printf("encoding round %d: ours %.2f s, ffmpeg %.2f s CPU\n", round + 1, o, a);
        ours.push_back(o);
        anchor.push_back(a);
        ratios.push_back(o / a);
    }
    bench::printRow("encoding 60 s of 640x480 15 fps + sound, CPU s: publisher / ffmpeg",
                    QString::number(bench::median(ours), 'f', 2),
                    QString::number(bench::median(anchor), 'f', 2), bench::median(ratios));

    const SlowLink slow = throttled(nginx, throttledSeconds);
    bench::printRow(QStringLiteral("400 kbit/s over a 100 kbit/s link for %1 s: longest wait for "
                                   "a new picture (goal 2 s)%2")
                        .arg(throttledSeconds)
                        .arg(slow.stayedConnected ? "" : ", DISCONNECTED"),
                    QStringLiteral("%1 s").arg(slow.longestGapMs / 1000, 0, 'f', 2),
                    QStringLiteral("%1 s").arg(pictureGapGoalMs / 1000, 0, 'f', 1),
                    slow.longestGapMs / pictureGapGoalMs);
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions(
        {{"encode", "Encode raw files with our encoders (a child of this benchmark)."},
         {"throttled-seconds", "Length of the slow-link run.", "seconds", "120"}});
    parser.addPositionalArgument("yuv pcm", "Raw files, for --encode.");
    parser.process(app);
    if (parser.isSet("encode")) {
        const QStringList files = parser.positionalArguments();
        return files.size() == 2 ? encodeFiles(files[0], files[1]) : 2;
    }
    return measure(std::max(10, parser.value("throttled-seconds").toInt()));
}
