// A busy room into one client: 1,000 room messages a second for 10 s into a
// RoomChat whose view is up (offscreen, software scene graph), twice. Prints
// the main-thread time each message costs in the handler (list append and
// scroll request) and in the frames drawn meanwhile, and the resident memory
// after each burst: with the list bounded it should not grow from the first
// burst to the second.
//
//     bench_room_chat [seconds per burst, default 10]

#include "RoomChatWindow.h"
#include "support/RoomChatRig.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
// CPU time of the calling (main) thread: handlers, layout, the scroll
// animation and, with the software scene graph, the drawing as well.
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
    std::vector<qint64> handlerNs;
    qint64 wallNs = 0;
    qint64 frameNs = 0;
    qint64 cpuNs = 0;
};

Burst burst(RoomChatRig& rig, QQuickWindow* window, int seconds) {
    Burst result;
    const int total = seconds * 1000;
    result.handlerNs.reserve(total);
    qint64 frameStart = 0;
    QElapsedTimer clock;
    QObject::connect(
        window, &QQuickWindow::beforeRendering, window, [&] { frameStart = clock.nsecsElapsed(); },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::afterRendering, window,
        [&] { result.frameNs += clock.nsecsElapsed() - frameStart; }, Qt::DirectConnection);

    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10); // ten messages every 10 ms
    int sent = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        for (int i = 0; i < 10 && sent < total; ++i, ++sent) {
            const QString text = QStringLiteral("message %1 from a busy room").arg(sent);
            const QString name = QStringLiteral("bot%1").arg(sent % 40);
            QElapsedTimer one;
            one.start();
            rig.chat->onChatMSG(text, name, 3381759, name + "-device",
                                QStringLiteral("http://127.0.0.1:9/pic.png"));
            result.handlerNs.push_back(one.nsecsElapsed());
        }
        if (sent >= total) {
            loop.quit();
        }
    });
    const qint64 cpuStart = threadCpuNs();
    clock.start();
    tick.start();
    loop.exec();
    result.cpuNs = threadCpuNs() - cpuStart;
    result.wallNs = clock.nsecsElapsed();
    QObject::disconnect(window, nullptr, window, nullptr);
    return result;
}

void report(const char* what, Burst& b, long rssKiB) {
    std::sort(b.handlerNs.begin(), b.handlerNs.end());
    double sum = 0;
    for (qint64 ns : b.handlerNs) {
        sum += double(ns);
    }
    const size_t n = b.handlerNs.size();
    std::printf(
        "%s: %zu messages in %.2f s; handler mean %.1f us, median %.1f us, p99 %.1f us, "
        "max %.1f us; drawing %.1f us and main-thread CPU %.1f us per message; RSS %ld KiB\n",
        what, n, double(b.wallNs) / 1e9, sum / double(n) / 1e3, double(b.handlerNs[n / 2]) / 1e3,
        double(b.handlerNs[n * 99 / 100]) / 1e3, double(b.handlerNs.back()) / 1e3,
        double(b.frameNs) / double(n) / 1e3, double(b.cpuNs) / double(n) / 1e3, rssKiB);
}
} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    RoomChatRig rig;
    rig.tester.reset(); // the model tester's own checks are not what is measured
    rig.chat->createChat();

    RoomChatWindow ui(rig.chat.get());
    if (!ui.window) {
        std::fprintf(stderr, "%s\n", qPrintable(ui.error));
        return 1;
    }

    std::printf("RSS before: %ld KiB\n", residentKiB());
    Burst first = burst(rig, ui.window, seconds);
    report("burst 1", first, residentKiB());
    Burst second = burst(rig, ui.window, seconds);
    report("burst 2", second, residentKiB());
    std::printf("rows shown: %d, cached: %lld\n", rig.chat->model()->rowCount(),
                qint64(rig.main->MESSAGES_CACHE.size()));
    return 0;
}
