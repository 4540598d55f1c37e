// Watching a live stream: glass-to-glass latency, CPU and sound/picture
// sync of our player, side by side with ffmpeg reading the same stream.
//
// One run starts nginx-rtmp, our publisher of the test pattern (640x480,
// 15 fps, 34 kbit/s, AAC 22050 Hz) in a child process, our player in
// another (drawing into a 360x270 VideoOutput on an Xvfb display of its
// own), ffplay as it comes in a window of the same size on that display,
// and ffmpeg decoding the stream to raw pictures on a pipe. Our player and
// ffmpeg decode the capture time from the pixels the moment a picture is
// handed over (our player: to its video sink); CPU is compared with ffplay. Half way through, the
// publisher is stopped (SIGSTOP) for 5 s, and the time both take to come
// back under 3.5 s is measured. Our player follows the live player's
// restart rules (2 s buffer; after a restart also 3 s maximum; a restart on
// PublishNotify or on a full buffer holding more than 6 s).
//
//   bench_media [seconds]      (default 60)

#include "BenchTable.h"
#include "DesktopCameraPublisher.h"
#include "MediaDecoder.h"
#include "MediaSoundOutput.h"
#include "NetConnection.h"
#include "NetStream.h"
#include "StreamPlayback.h"
#include "TestPattern.h"
#include "support/NginxRtmp.h"
#include "support/NullSoundServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>
#include <QVideoSink>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {
constexpr int stallMs = 5000;
constexpr qint64 latencyCeilingMs = 3500;

qint64 now() {
    return QDateTime::currentMSecsSinceEpoch();
}

double cpuSecondsOfThisProcess() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

qint64 residentKb() {
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

qint64 percentile(QList<qint64> values, double p) {
    if (values.isEmpty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    return values[qsizetype(p * double(values.size() - 1))];
}

// Latency samples as (wall time, latency), both in ms.
using Samples = QList<QPair<qint64, qint64>>;

QJsonArray toJson(const Samples& samples) {
    QJsonArray out;
    for (const auto& [at, latency] : samples) {
        out.append(QJsonArray{double(at), double(latency)});
    }
    return out;
}

Samples fromJson(const QJsonArray& array) {
    Samples out;
    for (const auto& item : array) {
        out.append({qint64(item.toArray()[0].toDouble()), qint64(item.toArray()[1].toDouble())});
    }
    return out;
}

// --publish URL NAME SECONDS: our desktop publisher of the test pattern.
int publish(const QString& url, const QString& name, int seconds) {
    DesktopCameraPublisher publisher(DesktopCameraPublisher::testPatternChoice);
    publisher.setParameters({640, 480, 34000, 15, 22050, 22000});
    publisher.start(url, name, {0, 0, 180, 135});
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    const double cpuBefore = cpuSecondsOfThisProcess();
    QCoreApplication::exec();
    const double cpu = cpuSecondsOfThisProcess() - cpuBefore;
    std::printf(
        "%s\n",
        QJsonDocument(QJsonObject{{"cpuSeconds", cpu}}).toJson(QJsonDocument::Compact).constData());
    return 0;
}

// Finds where each beep starts in the PCM the stream releases and when it
// is heard. The pattern beeps on every whole second of its clock, so the
// sound's delay is the time heard minus that second; the picture's delay
// is read from the pixels. Sync is the difference of the two, which does
// not depend on how sharply the low bit rate draws the white flash.
struct SyncProbe {
    media::MediaDecoder audioDecoder;
    bool loud = false;
    QList<qint64> beepHeard;
    Samples pictureLatency;

    void onAudio(const QByteArray& body, qint64 releasedAt, qint64 outputDelayMs) {
        const QByteArray pcm = audioDecoder.audio(body);
        const auto* samples = reinterpret_cast<const qint16*>(pcm.constData());
        const qsizetype frames = pcm.size() / 4;
        constexpr int window = 88; // 2 ms at 44.1 kHz
        for (qsizetype start = 0; start + window <= frames; start += window) {
            double sum = 0;
            for (qsizetype i = start; i < start + window; ++i) {
                sum += std::abs(int(samples[2 * i]));
            }
            const bool now = sum / window > 2000;
            if (now && !loud) {
                beepHeard.append(releasedAt + start * 1000 / 44100 + outputDelayMs);
            }
            loud = now;
        }
    }

    // Sound delay minus picture delay, for each beep heard while pictures
    // were shown.
    QList<qint64> offsets() const {
        QList<qint64> out;
        for (qint64 heard : beepHeard) {
            auto shown =
                std::min_element(pictureLatency.begin(), pictureLatency.end(),
                                 [heard](const auto& a, const auto& b) {
                                     return std::abs(a.first - heard) < std::abs(b.first - heard);
                                 });
            if (shown == pictureLatency.end() || std::abs(shown->first - heard) > 200) {
                continue;
            }
            const qint64 second = (heard - shown->second + 500) / 1000 * 1000;
            out.append((heard - second) - shown->second);
        }
        return out;
    }
};

// --play URL NAME SECONDS: our player with the live player's rules.
int play(const QString& url, const QString& name, int seconds) {
    rtmp::NetConnection connection;
    std::unique_ptr<rtmp::NetStream> stream;
    std::unique_ptr<media::StreamPlayback> playback;
    QVideoSink sink;
    Samples latencies;
    SyncProbe sync;
    int restarts = 0;
    QList<qint64> memory;
    QList<qint64> delays;
    const auto restart = [&] {
        ++restarts;
        stream->setBufferTime(2000);
        stream->setMaxBufferTime(3000);
        stream->play(name, -1);
    };
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&](const QVideoFrame& frame) {
        const qint64 at = now();
        if (const auto captured = media::TestPattern::readCaptureTime(frame)) {
            latencies.append({at, at - *captured});
            sync.pictureLatency.append({at, at - *captured});
        }
    });
    QObject::connect(
        &connection, &rtmp::NetConnection::status, [&](const QString& code, const rtmp::AmfValue&) {
            if (code != QLatin1String("NetConnection.Connect.Success")) {
                return;
            }
            stream = std::make_unique<rtmp::NetStream>(&connection);
            playback = std::make_unique<media::StreamPlayback>(stream.get());
            playback->setVideoSink(&sink);
            QObject::connect(stream.get(), &rtmp::NetStream::status,
                             [&](const QString& c, const rtmp::AmfValue&) {
                                 if (c == QLatin1String("NetStream.Play.PublishNotify") ||
                                     (c == QLatin1String("NetStream.Buffer.Full") &&
                                      stream->bufferLength() > 6000)) {
                                     restart();
                                 }
                             });
            QObject::connect(stream.get(), &rtmp::NetStream::audioReceived,
                             [&](quint32, const QByteArray& body) {
                                 delays.append(playback->audioDelayMs());
                                 sync.onAudio(body, now(), playback->audioDelayMs());
                             });
            stream->setBufferTime(2000);
            stream->play(name, -1);
        });
    connection.connect(url);
    // Under a window system the pictures are drawn, as in the app: a
    // VideoOutput of the player's size takes them.
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> output;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QQmlComponent component(&engine);
        component.setData("import QtMultimedia\nVideoOutput { width: 360; height: 270 }", {});
        output.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!output) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return 1;
        }
        window = std::make_unique<QQuickWindow>();
        window->resize(360, 270);
        output->setParentItem(window->contentItem());
        window->show();
        auto* outputSink = output->property("videoSink").value<QVideoSink*>();
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, outputSink,
                         &QVideoSink::setVideoFrame);
    }
    QTimer memoryTimer;
    QObject::connect(&memoryTimer, &QTimer::timeout, [&] { memory.append(residentKb()); });
    memoryTimer.start(10000);
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    const double cpuBefore = cpuSecondsOfThisProcess();
    QCoreApplication::exec();
    const double cpu = cpuSecondsOfThisProcess() - cpuBefore;
    QJsonArray offsets;
    for (qint64 offset : sync.offsets()) {
        offsets.append(double(offset));
    }
    QJsonArray rss;
    for (qint64 kb : memory) {
        rss.append(double(kb));
    }
    std::printf("%s\n",
                QJsonDocument(QJsonObject{{"latencies", toJson(latencies)},
                                          {"cpuPerMinute", cpu * 60.0 / seconds},
                                          {"syncOffsets", offsets},
                                          {"restarts", restarts},
                                          {"outputDelayP50", double(percentile(delays, 0.5))},
                                          {"residentKb", rss}})
                    .toJson(QJsonDocument::Compact)
                    .constData());
    return 0;
}

// ffmpeg decoding the stream to grey pictures on a pipe, read back the
// same way as our player's.
struct FfmpegReader {
    QProcess process;
    QByteArray pending;
    Samples latencies;
    double cpu = -1;
    static constexpr qsizetype frameBytes = 640 * 480;

    void start(const QString& url) {
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] {
            pending.append(process.readAllStandardOutput());
            while (pending.size() >= frameBytes) {
                const qint64 at = now();
                const QImage picture(reinterpret_cast<const uchar*>(pending.constData()), 640, 480,
                                     640, QImage::Format_Grayscale8);
                if (const auto captured = media::TestPattern::readCaptureTime(picture)) {
                    latencies.append({at, at - *captured});
                }
                pending.remove(0, frameBytes);
            }
        });
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start("ffmpeg", {"-nostdin", "-loglevel", "error", "-i", url, "-an", "-f",
                                 "rawvideo", "-pix_fmt", "gray", "pipe:1"});
    }
    void stop() {
        cpu = bench::cpuSeconds(process.processId());
        process.kill();
        process.waitForFinished(3000);
    }
};

struct Figures {
    qint64 p50 = -1;
    qint64 p95 = -1;
    qint64 worstBeforeStall = -1;
    qint64 recoveryMs = -1; // from the end of the stall until under the ceiling for good
};

Figures figuresOf(const Samples& samples, qint64 stallStart, qint64 stallEnd) {
    Figures f;
    QList<qint64> steady;
    for (const auto& [at, latency] : samples) {
        if (at < stallStart) {
            steady.append(latency);
        }
    }
    // The first 5 s are the start-up, not playing.
    QList<qint64> playing;
    if (!samples.isEmpty()) {
        for (const auto& [at, latency] : samples) {
            if (at > samples.first().first + 5000 && at < stallStart) {
                playing.append(latency);
            }
        }
    }
    f.p50 = percentile(playing, 0.5);
    f.p95 = percentile(playing, 0.95);
    f.worstBeforeStall = playing.isEmpty() ? -1 : *std::max_element(playing.begin(), playing.end());
    qint64 lastOver = stallEnd;
    bool seenAfter = false;
    for (const auto& [at, latency] : samples) {
        if (at >= stallEnd) {
            seenAfter = true;
            if (latency > latencyCeilingMs) {
                lastOver = at;
            }
        }
    }
    f.recoveryMs = seenAfter ? lastOver - stallEnd : -1;
    return f;
}

void printFigures(const char* who, const Figures& f, double cpu) {
    std::printf("%-8s latency p50 %5lld ms  p95 %5lld ms  worst %5lld ms  "
                "back under %lld ms %lld ms after the stall  cpu %.2f s/min\n",
                who, (long long)f.p50, (long long)f.p95, (long long)f.worstBeforeStall,
                (long long)latencyCeilingMs, (long long)f.recoveryMs, cpu);
}

QJsonObject lastJsonLine(const QByteArray& output) {
    const QList<QByteArray> lines = output.trimmed().split('\n');
    return QJsonDocument::fromJson(lines.value(lines.size() - 1)).object();
}

// A display of our own for the players' windows: Xvfb on the first free
// display number. Empty when none started.
QString startXvfb(QProcess& xvfb) {
    for (int n = 140; n < 200; ++n) {
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))) {
            continue;
        }
        xvfb.start("Xvfb", {QStringLiteral(":%1").arg(n), "-screen", "0", "800x600x24", "-nolisten",
                            "tcp"});
        xvfb.waitForStarted(5000);
        for (int i = 0; i < 50 && xvfb.state() == QProcess::Running; ++i) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) {
                return QStringLiteral(":%1").arg(n);
            }
            QThread::msleep(100);
        }
        xvfb.kill();
        xvfb.waitForFinished();
    }
    return {};
}

QProcessEnvironment windowEnvironment(const QString& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("LIBGL_ALWAYS_SOFTWARE", "1");
    return env;
}

int orchestrate(int seconds) {
    // The player's sound goes somewhere real, so its output delay counts.
    NullSoundServer sound;
    if (!sound.start()) {
        std::fprintf(stderr, "pulseaudio did not start\n");
        return 1;
    }
    NginxRtmp nginx;
    QString error;
    if (!nginx.start(&error)) {
        std::fprintf(stderr, "nginx: %s\n", qPrintable(error));
        return 1;
    }
    const QString app = nginx.url("live");
    const QString self = QCoreApplication::applicationFilePath();
    QProcess publisher;
    publisher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const int publishSeconds = seconds + 3;
    publisher.start(self, {"--publish", app, "bench", QString::number(publishSeconds)});
    QProcess xvfb;
    const QString display = startXvfb(xvfb);
    if (display.isEmpty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    QProcess player;
    player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    player.setProcessEnvironment(windowEnvironment(display));
    // ffplay as it comes, in a window of the player's size on the same display.
    QProcess ffplay;
    ffplay.setProcessEnvironment(windowEnvironment(display));
    ffplay.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QTimer::singleShot(1000, [&] {
        ffplay.start("ffplay",
                     {"-loglevel", "error", "-x", "360", "-y", "270", nginx.url("live/bench")});
    });
    QTimer::singleShot(1000, [&] {
        player.start(self, {"--play", app, "bench", QString::number(seconds)});
    });
    FfmpegReader ffmpeg;
    QTimer::singleShot(1000, [&] { ffmpeg.start(nginx.url("live/bench")); });

    qint64 stallStart = 0;
    qint64 stallEnd = 0;
    QTimer::singleShot(seconds * 500, [&] {
        stallStart = now();
        ::kill(pid_t(publisher.processId()), SIGSTOP);
        QTimer::singleShot(stallMs, [&] {
            ::kill(pid_t(publisher.processId()), SIGCONT);
            stallEnd = now();
        });
    });
    QEventLoop wait;
    QObject::connect(&player, &QProcess::finished, &wait, &QEventLoop::quit);
    wait.exec();
    ffmpeg.stop();
    const double ffplayCpu = bench::cpuSeconds(ffplay.processId()) * 60.0 / (seconds - 1);
    ffplay.kill();
    ffplay.waitForFinished(3000);
    publisher.waitForFinished(15000);
    xvfb.terminate();
    xvfb.waitForFinished(3000);

    const QJsonObject ours = lastJsonLine(player.readAllStandardOutput());
    const QJsonObject published = lastJsonLine(publisher.readAllStandardOutput());
    const Figures our = figuresOf(fromJson(ours["latencies"].toArray()), stallStart, stallEnd);
    const Figures theirs = figuresOf(ffmpeg.latencies, stallStart, stallEnd);
    const double ffmpegCpu = ffmpeg.cpu * 60.0 / (seconds - 1);
    std::printf("%d s watched, 640x480 at 15 fps, 34 kbit/s; a %d ms publisher stall at %d s\n",
                seconds, stallMs, seconds / 2);
    printFigures("ours", our, ours["cpuPerMinute"].toDouble());
    printFigures("ffmpeg", theirs, ffmpegCpu);
    std::printf("ours minus 2000 ms buffer: p50 %lld ms, p95 %lld ms (goal: no higher than "
                "ffmpeg's)\n",
                (long long)(our.p50 - 2000), (long long)(our.p95 - 2000));
    std::printf("cpu in a 360x270 window under Xvfb: ours %.2f s/min, ffplay %.2f s/min, "
                "ratio %.2f (goal <= 1.0)\n",
                ours["cpuPerMinute"].toDouble(), ffplayCpu,
                ours["cpuPerMinute"].toDouble() / ffplayCpu);
    // The stall is time the publisher could not run.
    std::printf("publisher cpu: %.2f s/min\n",
                published["cpuSeconds"].toDouble() * 60.0 / (publishSeconds - stallMs / 1000));
    QList<qint64> offsets;
    for (const auto& v : ours["syncOffsets"].toArray()) {
        offsets.append(qint64(v.toDouble()));
    }
    QList<qint64> magnitudes;
    for (qint64 o : offsets) {
        magnitudes.append(std::abs(o));
    }
    std::printf("sync (sound minus picture) over %lld beeps: p50 %lld ms, p95 |offset| %lld ms "
                "(goal within 80 ms)\n",
                (long long)offsets.size(), (long long)percentile(offsets, 0.5),
                (long long)percentile(magnitudes, 0.95));
    std::printf("restarts of our player: %d; sound output delay p50 %lld ms\n",
                ours["restarts"].toInt(), qint64(ours["outputDelayP50"].toDouble()));
    QStringList rss;
    for (const auto& v : ours["residentKb"].toArray()) {
        rss.append(QString::number(qint64(v.toDouble()) / 1024));
    }
    std::printf("our player's memory every 10 s (MiB): %s\n", qPrintable(rss.join(' ')));

    const auto ms = [](qint64 v) { return QStringLiteral("%1 ms").arg(v); };
    const auto perMinute = [](double v) { return QStringLiteral("%1 s/min").arg(v, 0, 'f', 2); };
    bench::printRow("watching latency p50 minus the 2 s buffer (ffmpeg: as it reads)",
                    ms(our.p50 - 2000), ms(theirs.p50), double(our.p50 - 2000) / theirs.p50);
    bench::printRow("watching latency p95 minus the 2 s buffer (ffmpeg: as it reads)",
                    ms(our.p95 - 2000), ms(theirs.p95), double(our.p95 - 2000) / theirs.p95);
    bench::printRow("back under 3.5 s after a 5 s publisher stall", ms(our.recoveryMs),
                    ms(theirs.recoveryMs),
                    double(our.recoveryMs) / double(std::max<qint64>(1, theirs.recoveryMs)));
    bench::printRow("watching CPU in a 360x270 window (anchor ffplay)",
                    perMinute(ours["cpuPerMinute"].toDouble()), perMinute(ffplayCpu),
                    ours["cpuPerMinute"].toDouble() / ffplayCpu);
    bench::printRow("sound minus picture, p95 of |offset| (anchor: the 80 ms goal)",
                    ms(percentile(magnitudes, 0.95)), ms(80),
                    double(percentile(magnitudes, 0.95)) / 80.0);
    std::printf("ROW\tpublisher CPU, 640x480 at 15 fps\t%s\t-\t-\n",
                qPrintable(perMinute(published["cpuSeconds"].toDouble() * 60.0 /
                                     (publishSeconds - stallMs / 1000))));
    std::printf("ROW\tplayer memory, first and last sample\t%s -> %s MiB\t-\t-\n",
                qPrintable(rss.value(0)), qPrintable(rss.value(rss.size() - 1)));
    return 0;
}
} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_LOGGING_RULES", "brizzolan.*.info=false\nbrizzolan.*.debug=false");
    MediaSoundOutput::preferFfmpegBackend();
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 5 && args[1] == "--publish") {
        return publish(args[2], args[3], args[4].toInt());
    }
    if (args.size() >= 5 && args[1] == "--play") {
        return play(args[2], args[3], args[4].toInt());
    }
    return orchestrate(args.size() > 1 ? std::max(20, args[1].toInt()) : 60);
}
