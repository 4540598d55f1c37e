// A busy room into one client: 1,000 room messages a second into the app's
// chat tab (the whole app on the dev stack, signed in, home screen with its
// background, offscreen, software scene graph), beside the same lines into
// a bare ListView with a plain Text delegate over a ChatModel of its own,
// in bursts taken in turns. Prints the whole main-thread CPU time per
// message and per frame (handlers, model, layout, animation and drawing),
// the longest gap between two frames, and the resident memory after each of
// our bursts: with the list bounded it should not grow.
//
//     bench_room_chat [seconds per burst, default 3] [pairs of bursts, default 3]

#include "AppRig.h"
#include "BenchTable.h"
#include "ChatLines.h"
#include "ChatModel.h"
#include "DevStack.h"
#include "HomeScreen.h"
#include "NavigationEvents.h"
#include "RoomChat.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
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

using Receive = std::function<void(const QString& text, const QString& name)>;

struct Burst {
    double cpuPerMessageUs;
    double cpuPerFrameUs;
    double longestFrameMs; // the longest wall time between two frames
};

// Ten messages every 10 ms for `seconds`; the main thread's CPU time per
// message and per frame, frames and all, and the longest gap between frames.
Burst burst(const char* what, QQuickWindow* window, const Receive& receive, int seconds) {
    const int total = seconds * 1000;
    int frames = 0;
    QElapsedTimer sinceFrame;
    qint64 longestNs = 0;
    const QMetaObject::Connection counting =
        QObject::connect(window, &QQuickWindow::frameSwapped, [&] {
            if (sinceFrame.isValid()) {
                longestNs = std::max(longestNs, sinceFrame.nsecsElapsed());
            }
            sinceFrame.start();
            ++frames;
        });
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    int sent = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        for (int i = 0; i < 10 && sent < total; ++i, ++sent) {
            receive(QStringLiteral("message %1 from a busy room").arg(sent),
                    QStringLiteral("bot%1").arg(sent % 40));
        }
        if (sent >= total) {
            loop.quit();
        }
    });
    const qint64 start = threadCpuNs();
    tick.start();
    loop.exec();
    // The frames the last messages asked for belong to the burst too.
    QTest::qWait(600);
    const double cpuNs = double(threadCpuNs() - start);
    QObject::disconnect(counting);
    const Burst result{cpuNs / total / 1e3, cpuNs / std::max(frames, 1) / 1e3, longestNs / 1e6};
    std::printf("%s: %d frames, %.0f us main-thread CPU per frame, longest frame gap %.1f ms\n",
                what, frames, result.cpuPerFrameUs, result.longestFrameMs);
    return result;
}

// The anchor: the plainest list that shows the newest lines.
struct BareList {
    QQmlEngine engine;
    ChatModel model;
    std::unique_ptr<QObject> root;

    BareList() {
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\n"
            "Window { width: 540; height: 960; visible: true\n"
            "  required property var chatModel\n"
            "  ListView { id: list; anchors.fill: parent; model: chatModel\n"
            "    onCountChanged: Qt.callLater(list.positionViewAtEnd)\n"
            "    delegate: Text { required property string label\n"
            "      width: ListView.view.width; wrapMode: Text.Wrap; text: label } } }",
            QUrl());
        root.reset(
            component.createWithInitialProperties({{"chatModel", QVariant::fromValue(&model)}}));
        if (!root) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        }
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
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
    AppRig rig({.configHost = stack.webUrl(), .deviceId = "bench-chat", .profile = agreed});
    RoomChat* chat = signIn(rig);
    BareList bare;
    if (!chat || !bare.root) {
        std::fprintf(stderr, "the chat tab or the bare list did not come up\n");
        return 1;
    }
    const Receive ours = [chat](const QString& text, const QString& name) {
        chat->onChatMSG(text, name, 3381759, name + "-device",
                        QStringLiteral("http://127.0.0.1:9/pic.png"));
    };
    const Receive anchor = [&bare](const QString& text, const QString& name) {
        bare.model.append(ChatLines::roomMessage(text, name, 3381759, name + "-device",
                                                 QStringLiteral("http://127.0.0.1:9/pic.png")));
    };

    std::vector<Burst> oursRuns, anchorRuns;
    std::printf("RSS before: %ld KiB\n", residentKiB());
    for (int i = 0; i < pairs; ++i) {
        oursRuns.push_back(burst("ours", rig.window(), ours, seconds));
        std::printf("burst %d: RSS %ld KiB\n", i + 1, residentKiB());
        anchorRuns.push_back(
            burst("anchor", qobject_cast<QQuickWindow*>(bare.root.get()), anchor, seconds));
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
    std::printf("rows shown: %d\n", chat->model()->rowCount());
    return 0;
}
