// The whole app watching a broadcast, as a person meets it: the real app
// (views included) on an Xvfb screen with xcb and software OpenGL, in the
// lobby of the dev stack with its bots, watching @Giulia's camera in its
// 360x270 player. Beside it on the same screen, in the same run: ffplay
// showing the same stream at 360x270, and a bare window of the app's size
// (540x960) that shows only a VideoOutput of the stream fed by our player.
// CPU seconds per minute of the three, over the same windows; medians.
// Then the app broadcasting its test-pattern camera with the preview box,
// beside ffmpeg encoding the same frames at the same settings (the dev
// stack's 400 kbit/s) plus the bare window watching ffmpeg's stream.
// Then latency read off the screen: one app broadcasts its test pattern
// (the capture time drawn in every picture), a second app watches it in
// its player, and two ffplay windows (default options, and tuned for low
// delay) show the same stream; the time code each shows is read back from
// the X screen every few milliseconds.
//
//   bench_app_video [--windows N] [--window-seconds S]    (3, 10)
//   bench_app_video --memory-minutes M   resident memory of the app watching
//                                        while the chat fills, beside ffplay
//   bench_app_video --app WEB [--as NAME] [--watch NAME] [--at X]
//                 | --broadcast WEB [--at X] | --bare MEDIA NAME
//                                                          (its own children)

#include "AppRig.h"
#include "BenchTable.h"
#include "BroadcastPlayer.h"
#include "CpuWindow.h"
#include "DevStack.h"
#include "FfplayArguments.h"
#include "MemoryWatch.h"
#include "Moderation.h"
#include "NavigationEvents.h"
#include "video/LatencyLog.h"
#include "video/PatternFiles.h"
#include "video/ScreenReader.h"
#include "video/VirtualScreen.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVideoSink>

#include <signal.h>
#include <sys/prctl.h>

#include <cstdio>

namespace {
const QString botCamera = QStringLiteral("@Giulia");
const QString broadcaster = QStringLiteral("Maria");
// The dev stack's configuration asks the app's publisher for this.
constexpr int broadcastBitRate = 400000;
constexpr QSize playerSize(360, 270);
constexpr qint64 bufferTimeMs = 2000;

// Who the app in the lobby is, whom it watches and where its window is.
struct AppRole {
    QUrl web;
    QString name = broadcaster;
    QString watched = botCamera;
    int x = 0;
};

// A child process that ends with the benchmark.
struct Child {
    QProcess process;
    explicit Child(const QProcessEnvironment& env) {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    }
    ~Child() {
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished();
        }
    }
    qint64 pid() const { return process.processId(); }
};

QQuickItem* rowOf(QQuickItem* list, const QString& label) {
    for (QQuickItem* row : list->property("contentItem").value<QQuickItem*>()->childItems()) {
        if (row->property("label").toString() == label) {
            return row;
        }
    }
    return nullptr;
}

// Every 5 s: how often the main window drew, and how many chat lines the
// room's chat holds.
void reportFrames(AppRig& app) {
    QQuickWindow* window = app.window();
    auto* frames = new int(0);
    QObject::connect(window, &QQuickWindow::frameSwapped, [frames] { ++*frames; });
    auto* timer = new QTimer(window);
    QObject::connect(timer, &QTimer::timeout, [frames, &app] {
        QQuickItem* chat = app.visible("objectName", "chatList");
        std::fprintf(stderr, "app: %d frames drawn in 5 s, %d chat lines\n",
                     std::exchange(*frames, 0), chat ? chat->property("count").toInt() : -1);
    });
    timer->start(5000);
}

bool enterLobby(AppRig& app, const AppRole& role) {
    if (!app.startToLogin()) {
        return false;
    }
    app.window()->setPosition(role.x, 0);
    app.main->myNCObject.UserName = role.name;
    app.main->myNCObject.myGender = QStringLiteral("female");
    return app.main->myNavigator->dispatch(navigation::goHomeScreen) &&
           QTest::qWaitFor(
               [&] {
                   return app.visible("objectName", "cameraTab") &&
                          !app.visible("objectName", "roomChangeCover");
               },
               20000);
}

// The app in the lobby, broadcasting its test pattern, until killed.
int runBroadcast(const AppRole& role) {
    Profile profile;
    profile.agreement = true;
    AppRig app({.configHost = role.web,
                .deviceId = "bench-app-broadcast",
                .profile = profile,
                .testPatternCamera = true,
                .inAppCameraPrompt = true});
    if (!enterLobby(app, role)) {
        return 1;
    }
    QTest::qWait(500); // the screen's fade
    if (!app.clickWhenShown("objectName", "cameraTab") ||
        !app.clickWhenShown("objectName", "cameraWarningAgree") ||
        !app.clickWhenShown("objectName", "cameraPermissionAllow") ||
        !QTest::qWaitFor([&] { return app.visible("objectName", "previewBox"); }, 20000)) {
        std::fprintf(stderr, "app: the broadcast did not start\n");
        return 1;
    }
    std::printf("BROADCASTING\n");
    std::fflush(stdout);
    reportFrames(app);
    return QGuiApplication::exec();
}

// The app in the lobby watching a camera with the chat in view, as a
// person watches and reads, until killed. Prints the player's place on
// the screen once it shows a picture.
int runApp(const AppRole& role) {
    Profile profile;
    profile.agreement = true;
    AppRig app(
        {.configHost = role.web, .deviceId = "bench-app-video-" + role.name, .profile = profile});
    if (!enterLobby(app, role)) {
        return 1;
    }
    const QString& watched = role.watched;
    QQuickItem* users = nullptr;
    QQuickItem* row = nullptr;
    const bool found = QTest::qWaitFor(
        [&] {
            if (QQuickItem* tab = app.visible("objectName", "usersTab"); tab && !users) {
                app.click(tab);
            }
            users = app.visible("objectName", "usersList");
            row = users ? rowOf(users, watched) : nullptr;
            return row && row->property("liveIconVisible").toBool();
        },
        30000);
    if (!found) {
        std::fprintf(stderr, "app: %s is not on camera\n", qPrintable(watched));
        return 1;
    }
    app.click(row);
    if (!QTest::qWaitFor(
            [&] {
                return !app.visible("objectName", "playSpinner") &&
                       app.visible("objectName", "video");
            },
            20000)) {
        std::fprintf(stderr, "app: the player shows nothing\n");
        return 1;
    }
    if (!app.clickWhenShown("objectName", "chatTab") ||
        !QTest::qWaitFor([&] { return app.visible("objectName", "chatList"); }, 10000)) {
        std::fprintf(stderr, "app: the chat does not show\n");
        return 1;
    }
    QQuickItem* video = app.visible("objectName", "video");
    if (!video) {
        std::fprintf(stderr, "app: the player went with the chat\n");
        return 1;
    }
    const QPoint at = video->mapToGlobal(QPointF(0, 0)).toPoint();
    std::printf("WATCHING %d %d\n", at.x(), at.y());
    std::fflush(stdout);
    reportFrames(app);
    return QGuiApplication::exec();
}

// A window of the app's size with only a VideoOutput of the stream, fed
// by our player, until killed.
int runBare(const QString& streamURL, const QString& name) {
    TestServices services(QStringLiteral("bench-bare"));
    Main main(services.settings(QUrl()), services.services());
    main.myNCObject.UserName = QStringLiteral("viewer");
    main.streamURL = streamURL;
    Moderation moderation(&main, {});
    BroadcastPlayer player(&main, &moderation);

    QQuickView view;
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nimport QtMultimedia\n"
                      "Item { width: 540; height: 960\n"
                      "  property alias sink: video.videoSink\n"
                      "  VideoOutput { id: video; width: 360; height: 270 } }",
                      QUrl());
    auto* root = qobject_cast<QQuickItem*>(component.create());
    if (!root) {
        std::fprintf(stderr, "bare: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    view.setContent(QUrl(), &component, root);
    view.resize(540, 960);
    view.show();
    player.setVideoSink(root->property("sink").value<QVideoSink*>());
    UserRow user;
    user.label = name;
    user.gender = QStringLiteral("female");
    user.streaming = true;
    player.onUserClick(user);
    return QGuiApplication::exec();
}

QString figure(const std::vector<double>& values) {
    return QString::number(bench::median(values), 'f', 2);
}

// Starts one of this program's app roles and waits for its word; the
// line that carries it, or nothing.
std::optional<QByteArray> startApp(Child& app, const QStringList& arguments,
                                   const QByteArray& word) {
    app.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.process.start(QCoreApplication::applicationFilePath(), arguments);
    QByteArray out;
    const bool said = QTest::qWaitFor(
        [&] {
            out += app.process.readAllStandardOutput();
            const qsizetype at = out.indexOf(word);
            return at >= 0 && out.indexOf('\n', at) > at;
        },
        60000);
    if (!said) {
        return std::nullopt;
    }
    const qsizetype at = out.indexOf(word);
    return out.mid(at, out.indexOf('\n', at) - at);
}

QStringList ffplayArguments(const QString& media, const QString& name,
                            const QStringList& options = {}) {
    return bench::ffplayArguments(playerSize, media, QStringList{"-rtmp_playpath", name} + options);
}

bool measureWatching(const QProcessEnvironment& env, const DevStack& stack, int windows,
                     int windowSeconds) {
    Child app(env);
    if (!startApp(app, {"--app", stack.webUrl().toString()}, "WATCHING")) {
        std::fprintf(stderr, "bench_app_video: the app did not start watching\n");
        return false;
    }
    const QString media = stack.mediaUrl().toString();
    Child ffplay(env);
    ffplay.process.start("ffplay", ffplayArguments(media, botCamera));
    Child bare(env);
    bare.process.start(QCoreApplication::applicationFilePath(), {"--bare", media + "/", botCamera});
    std::printf("app pid %lld, ffplay pid %lld, bare window pid %lld\n", app.pid(), ffplay.pid(),
                bare.pid());
    std::fflush(stdout);
    QTest::qWait(8000);

    std::vector<double> ours, ffplayCpu, bareCpu, toFfplay, toBare;
    for (int i = 0; i < windows; ++i) {
        const auto cpu =
            bench::cpuPerMinute({app.pid(), ffplay.pid(), bare.pid()}, windowSeconds * 1000);
        std::printf("window %d: app %.2f, ffplay %.2f, bare window %.2f CPU s per minute\n", i + 1,
                    cpu[0], cpu[1], cpu[2]);
        std::fflush(stdout);
        ours.push_back(cpu[0]);
        ffplayCpu.push_back(cpu[1]);
        bareCpu.push_back(cpu[2]);
        toFfplay.push_back(cpu[0] / cpu[1]);
        toBare.push_back(cpu[0] / cpu[2]);
    }
    bench::printRow("the app watching a 360x270 player, CPU s/min: app / ffplay (goal 1.0)",
                    figure(ours), figure(ffplayCpu), bench::median(toFfplay));
    bench::printRow("the app watching, CPU s/min: app / bare 540x960 VideoOutput (goal 1.2)",
                    figure(ours), figure(bareCpu), bench::median(toBare));
    return true;
}

bool measureBroadcasting(const QProcessEnvironment& env, const DevStack& stack, int windows,
                         int windowSeconds) {
    QTemporaryDir dir;
    const QString yuv = dir.filePath("pattern.yuv");
    const QString pcm = dir.filePath("pattern.pcm");
    if (!pattern::writeFiles(yuv, pcm, 20)) {
        return false;
    }
    Child app(env);
    if (!startApp(app, {"--broadcast", stack.webUrl().toString()}, "BROADCASTING")) {
        std::fprintf(stderr, "bench_app_video: the app did not start broadcasting\n");
        return false;
    }
    const QString media = stack.mediaUrl().toString();
    Child ffmpeg(env);
    ffmpeg.process.start(
        "ffmpeg", pattern::ffmpegArguments(yuv, pcm, true, broadcastBitRate, media + "/anchor"));
    Child bare(env);
    bare.process.start(QCoreApplication::applicationFilePath(), {"--bare", media + "/", "anchor"});
    std::printf("broadcasting app pid %lld, ffmpeg pid %lld, bare window pid %lld\n", app.pid(),
                ffmpeg.pid(), bare.pid());
    std::fflush(stdout);
    QTest::qWait(8000);

    std::vector<double> ours, anchor, ratios;
    for (int i = 0; i < windows; ++i) {
        const auto cpu =
            bench::cpuPerMinute({app.pid(), ffmpeg.pid(), bare.pid()}, windowSeconds * 1000);
        std::printf("window %d: broadcasting app %.2f, ffmpeg %.2f + bare window %.2f CPU s per "
                    "minute\n",
                    i + 1, cpu[0], cpu[1], cpu[2]);
        std::fflush(stdout);
        ours.push_back(cpu[0]);
        anchor.push_back(cpu[1] + cpu[2]);
        ratios.push_back(cpu[0] / (cpu[1] + cpu[2]));
    }
    bench::printRow("the app broadcasting with its preview, CPU s/min: app / ffmpeg + bare "
                    "window (goal 1.2)",
                    figure(ours), figure(anchor), bench::median(ratios));
    return true;
}

QString seconds(double ms) {
    return QStringLiteral("%1 s").arg(ms / 1000.0, 0, 'f', 3);
}

void printLatencies(const QString& who, const std::vector<double>& values) {
    std::printf("%s latency over %zu pictures: p50 %.0f ms, p95 %.0f ms, max %.0f ms\n",
                qPrintable(who), values.size(), percentile(values, 0.5), percentile(values, 0.95),
                percentile(values, 1.0));
}

// One app broadcasts its test pattern; a second app watches it beside two
// ffplay windows on the same stream, and what each shows is read off the
// screen. Apart on the 1400x1000 screen, so no window hides another: the
// watching app at the left, the ffplay windows beside it, the broadcasting
// app at the right (partly off the screen, nothing reads it).
bool measureScreenLatency(const QProcessEnvironment& env, const DevStack& stack) {
    constexpr int measureMs = 30000;
    const QString web = stack.webUrl().toString();
    Child sender(env);
    if (!startApp(sender, {"--broadcast", web, "--at", "940"}, "BROADCASTING")) {
        std::fprintf(stderr, "bench_app_video: the app did not start broadcasting\n");
        return false;
    }
    Child viewer(env);
    const auto watching =
        startApp(viewer, {"--app", web, "--as", "Paola", "--watch", broadcaster}, "WATCHING");
    const QList<QByteArray> place = watching ? watching->split(' ') : QList<QByteArray>();
    if (place.size() != 3) {
        std::fprintf(stderr, "bench_app_video: the second app did not start watching\n");
        return false;
    }
    const QPoint oursAt(place[1].toInt(), place[2].toInt());
    const QPoint plainAt(560, 0);
    const QPoint lowDelayAt(560, 300);
    const auto placedAt = [](QPoint at) {
        return QStringList{"-left", QString::number(at.x()), "-top", QString::number(at.y())};
    };
    const QString media = stack.mediaUrl().toString();
    Child plain(env);
    plain.process.start("ffplay", ffplayArguments(media, broadcaster, placedAt(plainAt)));
    Child lowDelay(env);
    lowDelay.process.start(
        "ffplay",
        ffplayArguments(media, broadcaster,
                        placedAt(lowDelayAt) + QStringList{"-fflags", "nobuffer", "-flags",
                                                           "low_delay", "-framedrop"}));
    const QString display = env.value("DISPLAY");
    ScreenReader ours(display, {oursAt, playerSize});
    ScreenReader plainRead(display, {plainAt, playerSize});
    ScreenReader lowDelayRead(display, {lowDelayAt, playerSize});
    if (!ours.isConnected()) {
        std::fprintf(stderr, "bench_app_video: cannot read the screen %s\n", qPrintable(display));
        return false;
    }
    if (!QTest::qWaitFor(
            [&] {
                return !ours.latencies().isEmpty() && !plainRead.latencies().isEmpty() &&
                       !lowDelayRead.latencies().isEmpty();
            },
            40000)) {
        std::fprintf(stderr,
                     "bench_app_video: no time code on the screen (app %d, ffplay %d, "
                     "ffplay low delay %d)\n",
                     !ours.latencies().isEmpty(), !plainRead.latencies().isEmpty(),
                     !lowDelayRead.latencies().isEmpty());
        return false;
    }
    QTest::qWait(5000);
    const QString shot = QDir::temp().filePath("bench_app_video-screen-%1.png");
    ours.grab().save(shot.arg("app"));
    plainRead.grab().save(shot.arg("ffplay"));
    lowDelayRead.grab().save(shot.arg("ffplay-low-delay"));
    const qint64 from = QDateTime::currentMSecsSinceEpoch();
    QTest::qWait(measureMs);
    const qint64 to = QDateTime::currentMSecsSinceEpoch();
    const auto o = ours.latencies().between(from, to);
    const std::pair<QString, std::vector<double>> anchors[] = {
        {"ffplay", plainRead.latencies().between(from, to)},
        {"ffplay low delay", lowDelayRead.latencies().between(from, to)}};
    printLatencies("on screen, the app", o);
    for (const auto& [name, values] : anchors) {
        printLatencies("on screen, " + name, values);
    }
    for (const double p : {0.5, 0.95}) {
        const QString rank = p == 0.5 ? "p50" : "p95";
        const double oursAtRank = percentile(o, p);
        for (const auto& [name, values] : anchors) {
            const double anchor = percentile(values, p);
            bench::printRow(
                QStringLiteral("the app watching, latency on screen %1: app / %2").arg(rank, name),
                seconds(oursAtRank), seconds(anchor), oursAtRank / anchor);
            bench::printRow(QStringLiteral("the app watching, latency on screen %1 less the 2 s "
                                           "buffer / %2 (goal: ratio <= 1)")
                                .arg(rank, name),
                            seconds(oursAtRank - bufferTimeMs), seconds(anchor),
                            (oursAtRank - bufferTimeMs) / anchor);
        }
    }
    return true;
}

// Resident memory of the app watching a camera with the chat in view while
// the bots fill the chat (the lobby's two speak every 2 s on average),
// beside ffplay watching the same stream, sampled every 10 s for
// `minutes` after a warm-up.
int measureMemory(int minutes) {
    VirtualScreen screen;
    QString error;
    if (!screen.start(&error)) {
        std::fprintf(stderr, "bench_app_video: %s\n", qPrintable(error));
        return 1;
    }
    DevStack stack({"--bots", "6", "--bot-chat-seconds", "2"});
    if (!stack.start()) {
        std::fprintf(stderr, "bench_app_video: %s\n", qPrintable(stack.errorString()));
        return 1;
    }
    const QProcessEnvironment env = screen.windowEnvironment();
    Child app(env);
    if (!startApp(app, {"--app", stack.webUrl().toString()}, "WATCHING")) {
        std::fprintf(stderr, "bench_app_video: the app did not start watching\n");
        return 1;
    }
    Child ffplay(env);
    ffplay.process.start("ffplay", ffplayArguments(stack.mediaUrl().toString(), botCamera));
    QTest::qWait(20000);
    bench::watchMemory(
        QStringLiteral("memory of the app watching %1 min with the chat filling: app / ffplay")
            .arg(minutes),
        "app", app.pid(), ffplay.pid(), minutes);
    return 0;
}

int measure(int windows, int windowSeconds) {
    VirtualScreen screen;
    QString error;
    if (!screen.start(&error)) {
        std::fprintf(stderr, "bench_app_video: %s\n", qPrintable(error));
        return 1;
    }
    DevStack stack({"--bots", "6"});
    if (!stack.start()) {
        std::fprintf(stderr, "bench_app_video: %s\n", qPrintable(stack.errorString()));
        return 1;
    }
    const QProcessEnvironment env = screen.windowEnvironment();
    if (!measureWatching(env, stack, windows, windowSeconds) ||
        !measureBroadcasting(env, stack, windows, windowSeconds) ||
        !measureScreenLatency(env, stack)) {
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOptions(
        {{"app", "Run the app watching (a child of this benchmark).", "web"},
         {"broadcast", "Run the app broadcasting (a child of this benchmark).", "web"},
         {"as", "The app's user name.", "name", broadcaster},
         {"watch", "Whom the app watches.", "name", botCamera},
         {"at", "The app window's left edge on the screen.", "x", "0"},
         {"bare", "Run the bare window (a child of this benchmark)."},
         {"windows", "CPU windows.", "count", "3"},
         {"window-seconds", "Length of a CPU window.", "seconds", "10"},
         {"memory-minutes", "Measure memory only, for this long.", "minutes"}});
    parser.addPositionalArgument("media name", "Stream address and name, for --bare.");
    parser.process(application);
    const auto role = [&](const char* option) {
        return AppRole{QUrl(parser.value(option)), parser.value("as"), parser.value("watch"),
                       parser.value("at").toInt()};
    };
    if (parser.isSet("app")) {
        return runApp(role("app"));
    }
    if (parser.isSet("broadcast")) {
        return runBroadcast(role("broadcast"));
    }
    if (parser.isSet("memory-minutes")) {
        return measureMemory(std::max(1, parser.value("memory-minutes").toInt()));
    }
    if (parser.isSet("bare")) {
        const QStringList positional = parser.positionalArguments();
        return positional.size() == 2 ? runBare(positional[0], positional[1]) : 2;
    }
    return measure(std::max(1, parser.value("windows").toInt()),
                   std::max(2, parser.value("window-seconds").toInt()));
}
