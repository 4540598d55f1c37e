// Live video on loopback, ours beside an anchor in the same run: the
// desktop publisher's test pattern goes to nginx-rtmp, and our player and
// ffplay (with its default options) watch it at once, each in a 640x480
// window on the same Xvfb screen. Measured, in this order:
//   - glass-to-glass latency: capture time read from the blocks of every
//     picture our player hands to its video output, against ffmpeg
//     decoding the same stream with the same (default) input options into
//     a pipe, read the same way;
//   - CPU per minute of the watching processes (ours, ffplay) and of the
//     publishers (ours, ffmpeg with libx264 at the same settings), over
//     several windows taken while all of them run; medians of the
//     per-window figures;
//   - sound against picture at our player: beep starts heard at the sound
//     server against the latency of the pictures shown meanwhile;
//   - a 5 s stall of our publisher (SIGSTOP) and how soon both readers are
//     back under 3.5 s;
//   - in a run of their own, stalls of the network between the media
//     server and both readers (a relay that holds server-to-client traffic
//     for 5 s, then for 10 s): how soon each is back under 3.5 s, and our
//     highest latency outside the stalls and their 10 s of recovery.
//
//   bench_video [--windows N] [--window-seconds S]     (3, 10)
//   bench_video --network-stalls     the network stalls only
//   bench_video --memory-minutes M   memory of the watching processes only
//   bench_video --publish URL NAME | --watch URL NAME   (its own children)

#include "BenchTable.h"
#include "CpuWindow.h"
#include "FfplayArguments.h"
#include "MemoryWatch.h"
#include "support/NginxRtmp.h"
#include "support/NullSoundServer.h"
#include "video/BeepListener.h"
#include "video/LatencyLog.h"
#include "video/PipeReader.h"
#include "video/Roles.h"
#include "video/StallRelay.h"
#include "video/VirtualScreen.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <signal.h>
#include <sys/prctl.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace {
const QString streamName = QStringLiteral("bench");
const QString anchorName = QStringLiteral("anchor");
constexpr QSize videoSize(640, 480);
constexpr qint64 latencyGoalMs = 3500;
constexpr qint64 bufferTimeMs = 2000;
constexpr int stallMs = 5000;
constexpr int afterStallMs = 15000;
constexpr qint64 recoveryGoalMs = 10000;
constexpr double syncGoalMs = 80;

qint64 now() {
    return QDateTime::currentMSecsSinceEpoch();
}

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    return QTest::qWaitFor(done, timeoutMs);
}

// A child process that is ended with the benchmark.
struct Child {
    QProcess process;
    explicit Child(const QProcessEnvironment& env) {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Nothing outlives a benchmark that dies.
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    }
    ~Child() { stop(); }
    void stop() {
        if (process.state() == QProcess::NotRunning) {
            return;
        }
        ::kill(pid_t(process.processId()), SIGCONT);
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished();
        }
    }
    qint64 pid() const { return process.processId(); }
};

// Our player in its window; its latency lines go to a log.
struct Watcher : Child {
    LatencyLog latencies;
    QByteArray pending;

    Watcher(const QProcessEnvironment& env, const QString& streamURL)
        : Child(env) {
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { readLines(); });
        process.start(QCoreApplication::applicationFilePath(), {"--watch", streamURL, streamName});
    }
    // Lines that come while the process ends find no log.
    ~Watcher() { process.disconnect(); }
    void readLines() {
        pending += process.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> fields = pending.left(end).split(' ');
            pending.remove(0, end + 1);
            if (fields.size() == 3 && fields[0] == "LAT") {
                latencies.add(fields[1].toLongLong(), fields[2].toLongLong());
            }
        }
    }
};

// ffmpeg publishing its own test picture and a tone with our publisher's
// settings: 640x480 at 15 fps, H.264 through libx264 (veryfast,
// zero-latency, one thread, 34 kbit/s, a key frame every 2 s) and AAC
// 22050 Hz at 22 kbit/s.
QStringList anchorPublisherArguments(const QString& url) {
    return {"-nostdin",
            "-hide_banner",
            "-loglevel",
            "error",
            "-re",
            "-f",
            "lavfi",
            "-i",
            "testsrc2=size=640x480:rate=15",
            "-f",
            "lavfi",
            "-i",
            "sine=frequency=1000:sample_rate=22050",
            "-c:v",
            "libx264",
            "-preset",
            "veryfast",
            "-tune",
            "zerolatency",
            "-threads",
            "1",
            "-b:v",
            "34k",
            "-maxrate",
            "34k",
            "-bufsize",
            "34k",
            "-g",
            "30",
            "-pix_fmt",
            "yuv420p",
            "-c:a",
            "aac",
            "-ar",
            "22050",
            "-b:a",
            "22k",
            "-ac",
            "1",
            "-f",
            "flv",
            url};
}

QString seconds(double ms) {
    return QStringLiteral("%1 s").arg(ms / 1000.0, 0, 'f', 2);
}

void printLatencies(const char* who, const std::vector<double>& values) {
    std::printf("%s latency over %zu pictures: p50 %.0f ms, p95 %.0f ms, max %.0f ms\n", who,
                values.size(), percentile(values, 0.5), percentile(values, 0.95),
                percentile(values, 1.0));
}

// The sound's offset from the picture: each beep starts on a full second
// of capture time; the picture's latency meanwhile says which second.
std::optional<double> syncOffsetMs(const std::vector<qint64>& onsets, double videoLatencyMs) {
    std::vector<double> offsets;
    for (const qint64 heard : onsets) {
        const double captured = std::round((double(heard) - videoLatencyMs) / 1000.0) * 1000.0;
        offsets.push_back(double(heard) - captured - videoLatencyMs);
    }
    if (offsets.empty()) {
        return std::nullopt;
    }
    std::printf("sound after picture per beep (ms):");
    for (const double offset : offsets) {
        std::printf(" %.0f", offset);
    }
    std::printf("\n");
    return percentile(offsets, 0.5);
}

// How far ahead of the wall clock the sound server's sink has taken sound
// from its players (the null sink's monitor carries sound when it is taken,
// a sound card would play it that much later); 0 when pactl does not say.
double sinkLatencyMs() {
    QProcess pactl;
    pactl.start("pactl", {"list", "sinks"});
    if (!pactl.waitForFinished(5000)) {
        return 0;
    }
    const QString out = QString::fromLocal8Bit(pactl.readAllStandardOutput());
    const QRegularExpression latency(QStringLiteral("Latency: (\\d+) usec"));
    const auto match = latency.match(out);
    std::printf(
        "sound server sink: %s\n",
        qPrintable(out.split('\n').filter(QStringLiteral("Latency")).join(' ').simplified()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1000.0 : 0;
}

struct Stack {
    NullSoundServer sound;
    NginxRtmp nginx;
    VirtualScreen screen;

    bool start() {
        QString error;
        if (!NginxRtmp::unavailableReason().isEmpty()) {
            error = NginxRtmp::unavailableReason();
        } else if (!sound.start()) {
            error = QStringLiteral("pulseaudio did not start");
        } else if (nginx.start(&error) && screen.start(&error)) {
            return true;
        }
        std::fprintf(stderr, "bench_video: %s\n", qPrintable(error));
        return false;
    }
    QString streamURL() const { return nginx.url("live/"); }
    QString url(const QString& name) const { return nginx.url("live/" + name); }
    QProcessEnvironment offscreen() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }
};

// Our desktop publisher with its test pattern, in a process of its own.
struct Publisher : Child {
    explicit Publisher(const Stack& stack)
        : Child(stack.offscreen()) {
        process.start(QCoreApplication::applicationFilePath(),
                      {"--publish", stack.streamURL(), streamName});
    }
};

int measure(int windows, int windowSeconds) {
    Stack stack;
    if (!stack.start()) {
        return 1;
    }
    Publisher publisher(stack);
    Child anchorPublisher(stack.offscreen());
    anchorPublisher.process.start("ffmpeg", anchorPublisherArguments(stack.url(anchorName)));
    QTest::qWait(3000);

    Watcher watcher(stack.screen.windowEnvironment(), stack.streamURL());
    Child ffplay(stack.screen.windowEnvironment());
    ffplay.process.start("ffplay", bench::ffplayArguments(videoSize, stack.url(streamName)));
    PipeReader reader(stack.url(streamName), videoSize);
    if (!waitFor([&] { return !watcher.latencies.isEmpty() && !reader.latencies().isEmpty(); },
                 40000)) {
        std::fprintf(stderr, "bench_video: no pictures read back (ours %d, ffmpeg %d)\n",
                     !watcher.latencies.isEmpty(), !reader.latencies().isEmpty());
        return 1;
    }
    const qint64 playing = now();
    QTest::qWait(5000);

    // Watching and publishing, each pair measured over the same windows.
    std::vector<double> watchOurs, watchAnchor, watchRatios, pubOurs, pubAnchor, pubRatios;
    for (int i = 0; i < windows; ++i) {
        const auto cpu = bench::cpuPerMinute(
            {watcher.pid(), ffplay.pid(), publisher.pid(), anchorPublisher.pid()},
            windowSeconds * 1000);
        std::printf("window %d: watching %.2f / ffplay %.2f, publishing %.2f / ffmpeg %.2f "
                    "CPU s per minute\n",
                    i + 1, cpu[0], cpu[1], cpu[2], cpu[3]);
        watchOurs.push_back(cpu[0]);
        watchAnchor.push_back(cpu[1]);
        watchRatios.push_back(cpu[0] / cpu[1]);
        pubOurs.push_back(cpu[2]);
        pubAnchor.push_back(cpu[3]);
        pubRatios.push_back(cpu[2] / cpu[3]);
    }
    const qint64 steadyEnd = now();
    const bool ffplayRan = ffplay.process.state() == QProcess::Running;
    ffplay.stop();

    // Sound against picture, with our player the only one playing sound.
    QTest::qWait(1000);
    const qint64 syncStart = now();
    std::optional<double> sync;
    {
        BeepListener listener(QStringLiteral("tests.monitor"));
        QTest::qWait(6000);
        const double sinkAhead = sinkLatencyMs();
        QTest::qWait(6000);
        const double videoLatency = percentile(watcher.latencies.between(syncStart, now()), 0.5);
        sync = syncOffsetMs(listener.onsets(), videoLatency);
        if (sync) {
            *sync += sinkAhead;
        }
    }

    // The publisher stalls; both readers are waited for.
    const qint64 oursMax = qint64(percentile(watcher.latencies.between(playing, now()), 1.0));
    ::kill(pid_t(publisher.pid()), SIGSTOP);
    QTest::qWait(stallMs);
    ::kill(pid_t(publisher.pid()), SIGCONT);
    const qint64 resumed = now();
    QTest::qWait(afterStallMs);
    const auto oursBack = watcher.latencies.settledUnder(resumed, now(), latencyGoalMs);
    const auto anchorBack = reader.latencies().settledUnder(resumed, now(), latencyGoalMs);
    const auto afterStall = watcher.latencies.between(resumed, now());

    const auto ours = watcher.latencies.between(playing, steadyEnd);
    const auto anchor = reader.latencies().between(playing, steadyEnd);
    printLatencies("our player", ours);
    printLatencies("ffmpeg reader", anchor);
    printLatencies("our player after the stall", afterStall);
    std::printf("back under %lld ms after the stall: ours %lld ms, ffmpeg reader %lld ms "
                "(-1: not within %d ms)\n",
                latencyGoalMs, oursBack.value_or(-1), anchorBack.value_or(-1), afterStallMs);
    if (!ffplayRan) {
        std::fprintf(stderr, "bench_video: ffplay ended early; its CPU figure is not valid\n");
    }

    for (const double p : {0.5, 0.95}) {
        const double o = percentile(ours, p);
        const double a = percentile(anchor, p);
        const QString name = p == 0.5 ? "p50" : "p95";
        bench::printRow("video latency " + name + ": player / ffmpeg reader", seconds(o),
                        seconds(a), o / a);
        bench::printRow("video latency " + name + " less the 2 s buffer (goal: ratio <= 1)",
                        seconds(o - bufferTimeMs), seconds(a), (o - bufferTimeMs) / a);
    }
    bench::printRow("video latency max once playing (goal 3.5 s)", seconds(double(oursMax)),
                    seconds(latencyGoalMs), double(oursMax) / latencyGoalMs);
    bench::printRow("video back under 3.5 s after a 5 s stall (goal 10 s)",
                    oursBack ? seconds(double(*oursBack)) : QStringLiteral("never"),
                    anchorBack ? seconds(double(*anchorBack)) + " ffmpeg"
                               : QStringLiteral("never (ffmpeg)"),
                    oursBack ? double(*oursBack) / recoveryGoalMs : INFINITY);
    bench::printRow("watching 640x480, CPU s per minute: player / ffplay",
                    QString::number(bench::median(watchOurs), 'f', 2),
                    QString::number(bench::median(watchAnchor), 'f', 2),
                    bench::median(watchRatios));
    bench::printRow("publishing 640x480 15 fps, CPU s per minute: ours / ffmpeg",
                    QString::number(bench::median(pubOurs), 'f', 2),
                    QString::number(bench::median(pubAnchor), 'f', 2), bench::median(pubRatios));
    bench::printRow("sound after picture at the player (goal within 80 ms)",
                    sync ? QStringLiteral("%1 ms").arg(*sync, 0, 'f', 0) : QStringLiteral("none"),
                    QStringLiteral("80 ms"), sync ? std::abs(*sync) / syncGoalMs : INFINITY);
    return 0;
}

// Both readers behind one relay from the media server; the relay stalls
// server-to-client traffic for each of networkStallsMs in turn.
int measureNetworkStalls() {
    const std::vector<int> networkStallsMs = {5000, 10000};
    constexpr int afterNetworkStallMs = 20000;
    Stack stack;
    if (!stack.start()) {
        return 1;
    }
    Publisher publisher(stack);
    QTest::qWait(3000);
    StallRelay relay(stack.nginx.port());
    Watcher watcher(stack.screen.windowEnvironment(), relay.url("live/"));
    PipeReader reader(relay.url("live/" + streamName), videoSize);
    if (!waitFor([&] { return !watcher.latencies.isEmpty() && !reader.latencies().isEmpty(); },
                 40000)) {
        std::fprintf(stderr, "bench_video: no pictures read back through the relay\n");
        return 1;
    }
    QTest::qWait(10000);
    qint64 calmFrom = now();
    double calmMax = 0;
    double anchorCalmMax = 0;
    const auto takeCalmMax = [&] {
        calmMax = std::max(calmMax, percentile(watcher.latencies.between(calmFrom, now()), 1.0));
        anchorCalmMax =
            std::max(anchorCalmMax, percentile(reader.latencies().between(calmFrom, now()), 1.0));
    };
    for (const int stall : networkStallsMs) {
        takeCalmMax();
        relay.pause();
        QTest::qWait(stall);
        relay.resume();
        const qint64 resumed = now();
        QTest::qWait(afterNetworkStallMs);
        const auto oursBack = watcher.latencies.settledUnder(resumed, now(), latencyGoalMs);
        const auto anchorBack = reader.latencies().settledUnder(resumed, now(), latencyGoalMs);
        calmFrom = resumed + recoveryGoalMs;
        printLatencies(
            qPrintable(
                QStringLiteral("our player 0-10 s after a %1 s network stall").arg(stall / 1000)),
            watcher.latencies.between(resumed, calmFrom));
        printLatencies(qPrintable(QStringLiteral("ffmpeg reader 0-10 s after a %1 s network stall")
                                      .arg(stall / 1000)),
                       reader.latencies().between(resumed, calmFrom));
        printLatencies(
            qPrintable(
                QStringLiteral("our player 10-20 s after a %1 s network stall").arg(stall / 1000)),
            watcher.latencies.between(calmFrom, now()));
        printLatencies(qPrintable(QStringLiteral("ffmpeg reader 10-20 s after a %1 s network stall")
                                      .arg(stall / 1000)),
                       reader.latencies().between(calmFrom, now()));
        bench::printRow(
            QStringLiteral("video back under 3.5 s after a %1 s network stall (goal 10 s): "
                           "player / ffmpeg reader")
                .arg(stall / 1000),
            oursBack ? seconds(double(*oursBack)) : QStringLiteral("never"),
            anchorBack ? seconds(double(*anchorBack)) : QStringLiteral("never"),
            oursBack ? double(*oursBack) / recoveryGoalMs : INFINITY);
    }
    takeCalmMax();
    bench::printRow("video latency max outside network stalls and their 10 s (goal 3.5 s): "
                    "player / ffmpeg reader",
                    seconds(calmMax), seconds(anchorCalmMax), calmMax / anchorCalmMax);
    return 0;
}

// Resident memory of our player and ffplay watching side by side for
// `minutes`, sampled every 10 s after a warm-up.
int measureMemory(int minutes) {
    Stack stack;
    if (!stack.start()) {
        return 1;
    }
    Publisher publisher(stack);
    QTest::qWait(3000);
    Watcher watcher(stack.screen.windowEnvironment(), stack.streamURL());
    Child ffplay(stack.screen.windowEnvironment());
    ffplay.process.start("ffplay", bench::ffplayArguments(videoSize, stack.url(streamName)));
    if (!waitFor([&] { return !watcher.latencies.isEmpty(); }, 40000)) {
        std::fprintf(stderr, "bench_video: our player shows nothing\n");
        return 1;
    }
    QTest::qWait(20000);
    bench::watchMemory(QStringLiteral("memory watching %1 min: player / ffplay").arg(minutes),
                       "player", watcher.pid(), ffplay.pid(), minutes);
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"publish", "Publish the test pattern (a child of this benchmark)."},
                       {"watch", "Watch a stream in a window (a child of this benchmark)."},
                       {"windows", "CPU windows.", "count", "3"},
                       {"window-seconds", "Length of a CPU window.", "seconds", "10"},
                       {"memory-minutes", "Measure memory only, for this long.", "minutes"},
                       {"network-stalls", "Measure the network stalls only."}});
    parser.addPositionalArgument("url name", "Stream address and name, for --publish and --watch.");
    parser.process(app);
    const QStringList positional = parser.positionalArguments();
    if (parser.isSet("publish") || parser.isSet("watch")) {
        if (positional.size() != 2) {
            parser.showHelp(2);
        }
        return parser.isSet("publish") ? runPublisher(positional[0], positional[1])
                                       : runWatcher(positional[0], positional[1]);
    }
    if (parser.isSet("memory-minutes")) {
        return measureMemory(std::max(1, parser.value("memory-minutes").toInt()));
    }
    if (parser.isSet("network-stalls")) {
        return measureNetworkStalls();
    }
    if (const int steady = measure(std::max(1, parser.value("windows").toInt()),
                                   std::max(2, parser.value("window-seconds").toInt()));
        steady != 0) {
        return steady;
    }
    return measureNetworkStalls();
}
