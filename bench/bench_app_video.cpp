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
//
//   bench_app_video [--windows N] [--window-seconds S]    (3, 10)
//   bench_app_video --app WEB | --broadcast WEB | --bare MEDIA NAME
//                                                          (its own children)

#include "AppRig.h"
#include "BenchTable.h"
#include "BroadcastPlayer.h"
#include "CpuWindow.h"
#include "DevStack.h"
#include "Moderation.h"
#include "NavigationEvents.h"
#include "video/PatternFiles.h"
#include "video/VirtualScreen.h"

#include <QCommandLineParser>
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
const QString watched = QStringLiteral("@Giulia");
// The dev stack's configuration asks the app's publisher for this.
constexpr int broadcastBitRate = 400000;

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

void reportFrames(QQuickWindow* window) {
    auto* frames = new int(0);
    QObject::connect(window, &QQuickWindow::frameSwapped, [frames] { ++*frames; });
    auto* timer = new QTimer(window);
    QObject::connect(timer, &QTimer::timeout, [frames] {
        std::fprintf(stderr, "app: %d frames drawn in 5 s\n", std::exchange(*frames, 0));
    });
    timer->start(5000);
}

bool enterLobby(AppRig& app) {
    if (!app.startToLogin()) {
        return false;
    }
    app.main->myNCObject.UserName = QStringLiteral("Maria");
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
int runBroadcast(const QUrl& web) {
    Profile profile;
    profile.agreement = true;
    AppRig app({.configHost = web,
                .deviceId = "bench-app-broadcast",
                .profile = profile,
                .testPatternCamera = true,
                .inAppCameraPrompt = true});
    if (!enterLobby(app)) {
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
    reportFrames(app.window());
    return QGuiApplication::exec();
}

// The app in the lobby, watching the bot's camera, until killed.
int runApp(const QUrl& web) {
    Profile profile;
    profile.agreement = true;
    AppRig app({.configHost = web, .deviceId = "bench-app-video", .profile = profile});
    if (!enterLobby(app)) {
        return 1;
    }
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
    std::printf("WATCHING\n");
    std::fflush(stdout);
    reportFrames(app.window());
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

// Starts one of this program's app roles and waits for its word.
bool startApp(Child& app, const QString& role, const QUrl& web, const QByteArray& word) {
    app.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.process.start(QCoreApplication::applicationFilePath(), {role, web.toString()});
    QByteArray out;
    return QTest::qWaitFor(
        [&] {
            out += app.process.readAllStandardOutput();
            return out.contains(word);
        },
        60000);
}

bool measureWatching(const QProcessEnvironment& env, const DevStack& stack, int windows,
                     int windowSeconds) {
    Child app(env);
    if (!startApp(app, "--app", stack.webUrl(), "WATCHING")) {
        std::fprintf(stderr, "bench_app_video: the app did not start watching\n");
        return false;
    }
    const QString media = stack.mediaUrl().toString();
    Child ffplay(env);
    ffplay.process.start("ffplay", {"-hide_banner", "-loglevel", "error", "-x", "360", "-y", "270",
                                    "-rtmp_playpath", watched, media});
    Child bare(env);
    bare.process.start(QCoreApplication::applicationFilePath(), {"--bare", media + "/", watched});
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
    if (!startApp(app, "--broadcast", stack.webUrl(), "BROADCASTING")) {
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
        !measureBroadcasting(env, stack, windows, windowSeconds)) {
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
         {"bare", "Run the bare window (a child of this benchmark)."},
         {"windows", "CPU windows.", "count", "3"},
         {"window-seconds", "Length of a CPU window.", "seconds", "10"}});
    parser.addPositionalArgument("media name", "Stream address and name, for --bare.");
    parser.process(application);
    if (parser.isSet("app")) {
        return runApp(QUrl(parser.value("app")));
    }
    if (parser.isSet("broadcast")) {
        return runBroadcast(QUrl(parser.value("broadcast")));
    }
    if (parser.isSet("bare")) {
        const QStringList positional = parser.positionalArguments();
        return positional.size() == 2 ? runBare(positional[0], positional[1]) : 2;
    }
    return measure(std::max(1, parser.value("windows").toInt()),
                   std::max(2, parser.value("window-seconds").toInt()));
}
