// Relay of room messages by the dev messaging server to many clients: one
// client sends, every client (the sender too) receives. Prints deliveries
// per second for a burst and the latency percentiles of paced messages.
// The clients share this process's one thread, so the latency includes
// their own decoding, as it would on a busy phone.
//
//   bench_relay [clients] [burst]        (defaults: 200 clients, 500 messages)

#include "DevStack.h"
#include "NetConnection.h"
#include "RemoteClient.h"
#include "StatusCodes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using rtmp::AmfObject;
using rtmp::AmfValue;

namespace {
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

struct Client {
    rtmp::NetConnection connection;
    rtmp::RemoteClient calls;
    bool connected = false;
};
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // A line per entering client and per unhandled call would bury the
    // figures; the dev stack's child process reads the same rules.
    qputenv("QT_LOGGING_RULES", "brizzolan.*.debug=false\nbrizzolan.*.info=false");
    const int clientCount = argc > 1 ? std::atoi(argv[1]) : 200;
    const int burst = argc > 2 ? std::atoi(argv[2]) : 500;

    DevStack stack({"--no-media"});
    if (!stack.start()) {
        std::fprintf(stderr, "dev stack: %s\n", qPrintable(stack.errorString()));
        return 1;
    }
    const QString room = stack.rtmpUrl().toString() + QStringLiteral("chat/lobby");

    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> sentAt;
    std::vector<qint64> latencies;
    qint64 deliveries = 0;

    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < clientCount; ++i) {
        auto client = std::make_unique<Client>();
        Client* raw = client.get();
        client->calls.on(QStringLiteral("onChatMSG"), [&](const QList<AmfValue>& args) {
            const QString text = args.value(0).toString();
            if (!text.startsWith(QLatin1String("seq "))) {
                return;
            }
            const qsizetype seq = text.mid(4).toLongLong();
            if (seq >= 0 && seq < qsizetype(sentAt.size())) {
                ++deliveries;
                latencies.push_back(clock.nsecsElapsed() - sentAt[seq]);
            }
        });
        client->connection.setClient(&client->calls);
        QObject::connect(&client->connection, &rtmp::NetConnection::status,
                         [raw](const QString& code, const AmfValue&) {
                             raw->connected = code == QLatin1String(rtmp::status::connectSuccess);
                         });
        AmfObject record;
        record.set("UserName", QStringLiteral("bench%1").arg(i, 4, 10, QLatin1Char('0')));
        record.set("myGender", i % 2 ? "male" : "female");
        record.set("myDeviceID", QStringLiteral("bench-device-%1").arg(i));
        client->connection.connect(room, {AmfValue(record)});
        clients.push_back(std::move(client));
    }
    const auto allConnected = [&] {
        return std::all_of(clients.cbegin(), clients.cend(),
                           [](const auto& c) { return c->connected; });
    };
    if (!waitFor(allConnected, 60000)) {
        std::fprintf(stderr, "not every client connected\n");
        return 1;
    }
    rtmp::NetConnection& sender = clients.front()->connection;

    // Burst: everything at once, then wait for every delivery.
    const qint64 burstStart = clock.nsecsElapsed();
    for (int i = 0; i < burst; ++i) {
        sentAt.push_back(clock.nsecsElapsed());
        sender.call(QStringLiteral("onChatMSG"), {QStringLiteral("seq %1").arg(i), 0x336699});
    }
    const qint64 expected = qint64(burst) * clientCount;
    if (!waitFor([&] { return deliveries >= expected; }, 120000)) {
        std::fprintf(stderr, "burst: %lld of %lld delivered\n", deliveries, expected);
        return 1;
    }
    const double burstSeconds = double(clock.nsecsElapsed() - burstStart) / 1e9;

    // Paced: one message every 20 ms, for the latency of a room at rest.
    latencies.clear();
    deliveries = 0;
    const int paced = 100;
    const qsizetype firstPaced = qsizetype(sentAt.size());
    for (int i = 0; i < paced; ++i) {
        sentAt.push_back(clock.nsecsElapsed());
        sender.call(QStringLiteral("onChatMSG"),
                    {QStringLiteral("seq %1").arg(firstPaced + i), 0x336699});
        const qint64 target = qint64(i + 1) * clientCount;
        waitFor([&] { return deliveries >= target; }, 10000);
        QEventLoop pause;
        QTimer::singleShot(20, &pause, &QEventLoop::quit);
        pause.exec();
    }
    std::sort(latencies.begin(), latencies.end());
    const auto percentile = [&](double p) {
        return latencies.empty()
                   ? 0.0
                   : double(latencies[size_t(p * double(latencies.size() - 1))]) / 1e6;
    };
    std::printf("clients %d, burst %d messages: %.0f deliveries/s (%.2f s)\n", clientCount, burst,
                double(expected) / burstSeconds, burstSeconds);
    std::printf("paced %d messages: latency p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", paced,
                percentile(0.5), percentile(0.99), percentile(1.0));
    return 0;
}
