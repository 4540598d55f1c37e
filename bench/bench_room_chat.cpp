// A busy room into one client: 1,000 room messages a second, written by a
// few people into a room of the messaging server on the dev stack and
// relayed to the app over its socket, so that they arrive one by one as they
// would (the whole app, signed in, on the chat tab over the home screen's
// background, offscreen, software scene graph). The anchor is a bare
// ListView with a plain Text delegate that follows its end, over a string
// list of the same labels, fed by a connection of its own in another room
// by writers of their own; bursts are taken in turns, after one burst each
// that is not counted. Prints the whole main-thread CPU time per message and
// per frame (socket, handlers, model, layout, animation and drawing), the
// longest gap between two frames, the longest wait from a line's sending to
// the first frame that shows its row whole, and the resident memory after
// each of our bursts: with the list bounded it should not grow.
//
//     bench_room_chat [seconds per burst, default 3] [pairs of bursts, default 3]
//
// With BENCH_SCREENSHOT=NAME it leaves the platform to the environment (so
// that it can run on a screen, tests/support/with-xvfb) and saves the app's
// window after the bursts as screenshots/NAME.png; BRIZZOLAN_LANG chooses the
// app's language.

#include "AppRig.h"
#include "BenchTable.h"
#include "ChatLines.h"
#include "ChatModel.h"
#include "DevStack.h"
#include "HomeScreen.h"
#include "NavigationEvents.h"
#include "NetConnection.h"
#include "RemoteClient.h"
#include "RoomChat.h"
#include "RoomVoices.h"
#include "ServerCalls.h"
#include "StatusCodes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringListModel>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>
#include <vector>

namespace {
qint64 threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

long residentKiB() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

struct Burst {
    double cpuPerMessageUs;
    double cpuPerFrameUs;
    double longestFrameMs; // the longest wall time between two frames
    double longestWaitMs;  // from a line's sending to the first frame that shows it
};

// A chat list on screen: its view and the rows it shows.
struct ShownList {
    QQuickWindow* window;
    QQuickItem* list;                // the ListView
    const QAbstractItemModel* model; // its rows' display text names the line

    // The number of the newest line whose row the frame just drawn shows
    // whole, else -1.
    int newestShown() const {
        const int last = model->rowCount() - 1;
        for (int row = last; row >= std::max(0, last - 100); --row) {
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item),
                                      Q_ARG(int, row));
            if (!item || !item->isVisible()) {
                continue;
            }
            const QRectF shown =
                item->mapRectToItem(list, QRectF(0, 0, item->width(), item->height()));
            if (shown.top() >= -0.5 && shown.bottom() <= list->height() + 0.5) {
                return RoomVoices::lineNumber(model->index(row, 0).data().toString());
            }
        }
        return -1;
    }
};

// `seconds` of 1,000 lines a second into the room the list listens to; the
// main thread's CPU time per message and per frame, frames and all, the
// longest gap between frames and the longest wait for a line to be shown.
Burst burst(const char* what, const ShownList& shown, RoomVoices& voices, int seconds) {
    const int total = seconds * 1000;
    int frames = 0;
    QElapsedTimer sinceFrame;
    qint64 longestNs = 0;
    qint64 longestWaitNs = 0;
    int nextUnseen = 0; // of this burst's lines
    const qint64 start = threadCpuNs();
    voices.say(total, 1000);
    const QMetaObject::Connection counting =
        QObject::connect(shown.window, &QQuickWindow::frameSwapped, [&] {
            if (sinceFrame.isValid()) {
                longestNs = std::max(longestNs, sinceFrame.nsecsElapsed());
            }
            sinceFrame.start();
            ++frames;
            const int newest = shown.newestShown() - voices.firstLine();
            const qint64 now = RoomVoices::clockNs();
            for (; nextUnseen <= newest && nextUnseen < total; ++nextUnseen) {
                longestWaitNs =
                    std::max(longestWaitNs, now - voices.sentAt(voices.firstLine() + nextUnseen));
            }
        });
    // A real event loop: QTest's waits sleep 10 ms between their rounds,
    // which would hold the socket, the timers and the frames back.
    QEventLoop loop;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (voices.done()) {
            loop.quit();
        }
    });
    watch.start(5);
    loop.exec();
    watch.stop();
    // The frames the last messages asked for belong to the burst too.
    QTimer::singleShot(600, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpuNs = double(threadCpuNs() - start);
    QObject::disconnect(counting);
    if (nextUnseen < total) {
        std::fprintf(stderr, "%s: line %d of %d was never shown\n", what, nextUnseen, total);
        longestWaitNs = std::numeric_limits<qint64>::max();
    }
    const Burst result{cpuNs / total / 1e3, cpuNs / std::max(frames, 1) / 1e3, longestNs / 1e6,
                       longestWaitNs / 1e6};
    std::printf("%s: %d frames, %.0f us main-thread CPU per frame, longest frame gap %.1f ms, "
                "longest wait for a line %.1f ms\n",
                what, frames, result.cpuPerFrameUs, result.longestFrameMs, result.longestWaitMs);
    return result;
}

// The anchor: the plainest list that shows the newest lines.
struct BareList {
    QQmlEngine engine;
    // Unbounded, so that its count changes with every line.
    QStringListModel model;
    std::unique_ptr<QObject> root;
    rtmp::NetConnection connection;
    rtmp::RemoteClient calls;
    bool in = false;

    explicit BareList(const QString& room) {
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\n"
            "Window { width: 540; height: 960; visible: true\n"
            "  required property var chatModel\n"
            "  ListView { id: list; anchors.fill: parent; model: chatModel\n"
            "    onCountChanged: Qt.callLater(list.positionViewAtEnd)\n"
            "    delegate: Text { required property string display\n"
            "      width: ListView.view.width; wrapMode: Text.Wrap; text: display } } }",
            QUrl());
        root.reset(
            component.createWithInitialProperties({{"chatModel", QVariant::fromValue(&model)}}));
        if (!root) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        }
        // The room's lines as the app's handler gets them, checks and all.
        calls.onAny([](const QString&, const QList<rtmp::AmfValue>&) {});
        calls.on(QStringLiteral("onChatMSG"), [this](const QList<rtmp::AmfValue>& a) {
            const auto colour = a.size() == 5 ? ServerCalls::colour(a[2]) : std::nullopt;
            if (colour) {
                const ChatLine line = ChatLines::roomMessage(
                    a[0].toString(), a[1].toString(), *colour, a[3].toString(), a[4].toString());
                const int row = model.rowCount();
                model.insertRows(row, 1);
                model.setData(model.index(row), line.label);
            }
        });
        connection.setClient(&calls);
        QObject::connect(&connection, &rtmp::NetConnection::status,
                         [this](const QString& code, const rtmp::AmfValue&) {
                             in = code == QLatin1String(rtmp::status::connectSuccess);
                         });
        rtmp::AmfObject record;
        record.set("UserName", "anchor");
        record.set("myGender", "female");
        record.set("myDeviceID", "anchor-device");
        connection.connect(room, {rtmp::AmfValue(record)});
    }

    ShownList shown() {
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        return {window, window->contentItem()->childItems().value(0), &model};
    }
};

RoomChat* signIn(AppRig& app) {
    if (!app.startToLogin()) {
        return nullptr;
    }
    app.main->myNCObject.UserName = QStringLiteral("bencher");
    app.main->myNCObject.myGender = QStringLiteral("female");
    if (!app.main->myNavigator->dispatch(navigation::goHomeScreen)) {
        return nullptr;
    }
    QQuickItem* page = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            page = app.visible("objectName", "HomeScreen");
            return page && app.visible("objectName", "chatView") &&
                   !app.visible("objectName", "roomChangeCover");
        },
        15000);
    auto* home = shown ? page->findChild<HomeScreen*>() : nullptr;
    return home ? home->roomChat() : nullptr;
}
} // namespace

int main(int argc, char* argv[]) {
    const QString screenshot = qEnvironmentVariable("BENCH_SCREENSHOT");
    if (screenshot.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("QT_QUICK_BACKEND", "software");
    // The window system's wait for more changes before a window draws is
    // one value per process, and the app sets it to 0 for its video. The
    // bare list beside it keeps Qt's 5 ms, as a plain window has it, and so
    // does the app here: its chat paces its own frames, which learn the
    // wait. Set the variable to run both lists with another wait.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME")) {
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "5");
    }
    QGuiApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const int pairs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    DevStack stack({"--no-media"});
    if (!stack.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(stack.errorString()));
        return 1;
    }
    Profile agreed;
    agreed.agreement = true;
    AppRig rig({.configHost = stack.webUrl(),
                .deviceId = "bench-chat",
                .profile = agreed,
                .lang = qEnvironmentVariable("BRIZZOLAN_LANG", QStringLiteral("en"))});
    RoomChat* chat = signIn(rig);
    const QString rooms = stack.rtmpUrl().toString() + QStringLiteral("chat/");
    BareList bare(rooms + QStringLiteral("music"));
    RoomVoices lobby(rooms + QStringLiteral("lobby"), 5);
    RoomVoices music(rooms + QStringLiteral("music"), 5);
    QQuickItem* chatList = chat ? rig.visible("objectName", "chatList") : nullptr;
    if (!chatList || !bare.root || !QTest::qWaitFor([&] { return bare.in; }, 20000) ||
        !lobby.waitUntilIn() || !music.waitUntilIn()) {
        std::fprintf(stderr, "the chat tab, the bare list or the room's voices did not come up\n");
        return 1;
    }
    const ShownList ours{rig.window(), chatList, chat->model()};
    const ShownList anchor = bare.shown();

    // The first burst of the process pays for what is done once, whichever
    // list takes it (glyphs drawn for the first time, the first rounds of
    // the server and of the sockets): a burst each first, not counted.
    burst("warm-up, ours", ours, lobby, 1);
    burst("warm-up, anchor", anchor, music, 1);
    std::vector<Burst> oursRuns, anchorRuns;
    std::printf("RSS before: %ld KiB\n", residentKiB());
    for (int i = 0; i < pairs; ++i) {
        oursRuns.push_back(burst("ours", ours, lobby, seconds));
        std::printf("burst %d: RSS %ld KiB\n", i + 1, residentKiB());
        anchorRuns.push_back(burst("anchor", anchor, music, seconds));
    }
    // Medians over the pairs of each figure and of its per-pair ratio.
    const auto row = [&](const QString& measure, double Burst::*figure, const char* unit) {
        std::vector<double> a, b, ratios;
        for (int i = 0; i < pairs; ++i) {
            a.push_back(oursRuns[size_t(i)].*figure);
            b.push_back(anchorRuns[size_t(i)].*figure);
            ratios.push_back(a.back() / b.back());
        }
        const auto text = [unit](double v) {
            return QStringLiteral("%1 %2").arg(v, 0, 'f', 1).arg(unit);
        };
        bench::printRow(measure, text(bench::median(a)),
                        text(bench::median(b)) + QStringLiteral(" (bare ListView, Text delegate)"),
                        bench::median(ratios));
    };
    row(QStringLiteral("room chat, 1,000 messages/s, main-thread CPU per message"),
        &Burst::cpuPerMessageUs, "us");
    row(QStringLiteral("room chat, 1,000 messages/s, main-thread CPU per frame"),
        &Burst::cpuPerFrameUs, "us");
    row(QStringLiteral("room chat, 1,000 messages/s, longest gap between frames"),
        &Burst::longestFrameMs, "ms");
    row(QStringLiteral("room chat, 1,000 messages/s, longest wait from sending to on screen"),
        &Burst::longestWaitMs, "ms");
    std::printf("rows shown: %d\n", chat->model()->rowCount());
    if (!screenshot.isEmpty()) {
        rig.screenshot(screenshot);
    }
    return 0;
}
