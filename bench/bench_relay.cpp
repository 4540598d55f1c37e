// Relay of room messages to many clients: the dev messaging server beside a
// bare TCP fan-out that writes every frame it reads to every connection,
// each in a process of its own. One sender sends at a fixed rate whatever
// the deliveries do (open loop); the receivers run on threads of their own,
// so that their decoding does not hold the sender back. Prints the delivery
// latency percentiles and the server's CPU time per delivery for both, run
// in alternating pairs, and ROW lines of their medians for scripts/bench.
//
//   bench_relay [clients] [messages per second] [seconds] [pairs]   (200, 200, 3, 3)
//   bench_relay --fan-out      the anchor server: prints its port, then serves

#include "BenchTable.h"
#include "Command.h"
#include "DevStack.h"
#include "NetConnection.h"
#include "RemoteClient.h"
#include "StatusCodes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using rtmp::AmfObject;
using rtmp::AmfValue;

namespace {
// Each pair of runs goes through measureRoom and then measureFanOut, which start a server process,
// spread the receivers over ReceiverThreads, connect a sender and hand measure a callback that
// sends one line. Every line carries its own send time, so a receiver works out the latency from
// the text alone and records it on its thread. The main thread reads only atomic counters while
// lines flow and collects the latencies through run afterwards. All clients must be connected
// before measure starts, because it expects every message at every client. main turns the
// collected Figures into medians and an exit code.
constexpr int receiverThreads = 4;
constexpr int lineLength = 100; // a typical chat line

// Sender and receivers share this process, so both ends of a latency are read from the same clock,
// which never steps back.
qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// "seq <number> <send time>" padded to a chat line's length.
QString stampedLine(qint64 seq) {
    // The space after the time keeps the padding out of that field: splitting at spaces gives
    // "seq", the number, the time and then the run of x. Padding never cuts, and the numbers stay
    // far below 100 characters, so every line has the same length.
    return QStringLiteral("seq %1 %2 ").arg(seq).arg(nowNs()).leftJustified(lineLength, 'x');
}

// The send time in a stamped line; -1 for other text.
qint64 sentAt(QByteArrayView text) {
    if (!text.startsWith("seq ")) {
        return -1;
    }
    const QList<QByteArray> parts = text.toByteArray().split(' ');
    // A field that is no number parses as 0, which record drops just as it drops -1.
    return parts.size() > 2 ? parts[2].toLongLong() : -1;
}

// Keeps the calling thread's events running while it polls, since the sender's socket lives there.
// The condition is checked once more at the end, so one that came true in the last round still
// counts. A condition that is always false makes this a plain pause.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
    return done();
}

// A thread with its own event loop and the receivers that live on it.
class ReceiverThread {
public:
    ReceiverThread() {
        // Calls queued to m_context run on the thread it belongs to, which is how run gets its
        // work there. A call queued before the event loop is up waits for it.
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }
    ~ReceiverThread() {
        // The receivers own sockets, which must be destroyed on the thread they live on and while
        // its loop still runs, so this comes before quit. The wait is needed because a QThread
        // must not be destroyed while running.
        run([this] { owned.clear(); });
        m_thread.quit();
        m_thread.wait();
    }
    // Runs f on the thread and waits for it; what f wrote is then visible.
    void run(const std::function<void()>& f) {
        // Must not be called from the thread itself: a blocking queued call to one's own thread
        // deadlocks. Because the caller waits, f may capture its locals by reference.
        QMetaObject::invokeMethod(&m_context, f, Qt::BlockingQueuedConnection);
    }
    // Runs in the receivers' callbacks, so on this thread, and latencies needs no lock. The
    // counter is atomic because measure polls it from the main thread.
    void record(qint64 sent) {
        if (sent > 0) {
            latencies.push_back(nowNs() - sent);
            ++delivered;
        }
    }

    std::vector<std::unique_ptr<QObject>> owned; // created and destroyed on the thread
    std::vector<qint64> latencies;               // written on the thread only
    std::atomic<qint64> delivered{0};
    std::atomic<int> connected{0};

private:
    QThread m_thread;
    QObject m_context;
};

// Being a QObject lets it share the owned list with FanOutReceiver and be deleted through the
// base's virtual destructor.
struct RoomReceiver : QObject {
    rtmp::NetConnection connection;
    rtmp::RemoteClient calls;
};

struct Figures {
    qint64 expected = 0;
    qint64 delivered = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    double maxMs = 0;
    double serverCpuSeconds = 0;
    double wallSeconds = 0;
    double cpuPerDeliveryUs() const {
        // For example, 0.6 s of CPU over 120,000 deliveries is 5 us each; a run that delivered
        // nothing gives 0 instead of dividing by zero.
        return delivered > 0 ? serverCpuSeconds * 1e6 / double(delivered) : 0;
    }
};

struct Load {
    int clients;
    int rate;
    int seconds;
    int messages() const { return rate * seconds; }
};

// Sends load.messages() at load.rate through send, open loop, while the
// receivers record; then waits for the last deliveries and sums up.
Figures measure(const Load& load, std::vector<std::unique_ptr<ReceiverThread>>& threads,
                qint64 serverProcess, const std::function<void(qint64 seq)>& send) {
    Figures figures;
    // With the defaults, 200 messages/s for 3 s is 600 messages, times 200 clients is 120,000
    // deliveries. The sender is not among the clients.
    figures.expected = qint64(load.messages()) * load.clients;
    // Read after all clients are in, so the cost of connecting them stays out of the difference.
    const double cpuBefore = bench::cpuSeconds(serverProcess);
    QElapsedTimer clock;
    clock.start();
    int sent = 0;
    while (sent < load.messages()) {
        // The number of messages that should have gone out by now: 12 ms at 200 a second is 2.4,
        // so 2. A round that comes late sends all it missed at once, which keeps the rate
        // independent of the deliveries.
        const qint64 due =
            qMin<qint64>(load.messages(), clock.nsecsElapsed() * load.rate / 1000000000);
        for (; sent < due; ++sent) {
            send(sent);
        }
        // The sender's socket writes its buffered data from the event loop, so lines would pile up
        // here without this.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(200);
    }
    const auto deliveredSoFar = [&] {
        qint64 sum = 0;
        for (const auto& thread : threads) {
            sum += thread->delivered;
        }
        return sum;
    };
    // Lost deliveries end the wait after 10 s; the run then reports fewer than expected, and main
    // exits with 1.
    waitFor([&] { return deliveredSoFar() >= figures.expected; }, 10000);
    figures.wallSeconds = double(clock.nsecsElapsed()) / 1e9;
    figures.serverCpuSeconds = bench::cpuSeconds(serverProcess) - cpuBefore;

    std::vector<qint64> all;
    for (const auto& thread : threads) {
        // Copying on the owning thread means no callback can append meanwhile, and since run
        // blocks, the threads add to the shared vector one after another.
        thread->run([&] {
            all.insert(all.end(), thread->latencies.cbegin(), thread->latencies.cend());
            thread->latencies.clear();
            thread->delivered = 0;
        });
    }
    figures.delivered = qint64(all.size());
    std::sort(all.begin(), all.end());
    const auto percentile = [&](double p) {
        // Takes the sample at the rounded-down rank, without interpolation: of 120,000 samples p99
        // is index 118,799, and 1.0 gives the last one, the maximum. Nanoseconds become
        // milliseconds.
        return all.empty() ? 0.0 : double(all[size_t(p * double(all.size() - 1))]) / 1e6;
    };
    figures.p50Ms = percentile(0.5);
    figures.p99Ms = percentile(0.99);
    figures.maxMs = percentile(1.0);
    return figures;
}

std::vector<std::unique_ptr<ReceiverThread>> startThreads() {
    std::vector<std::unique_ptr<ReceiverThread>> threads;
    for (int i = 0; i < receiverThreads; ++i) {
        // Held by pointer because a ReceiverThread cannot be moved, and the callbacks keep its
        // address.
        threads.push_back(std::make_unique<ReceiverThread>());
    }
    return threads;
}

int connectedCount(const std::vector<std::unique_ptr<ReceiverThread>>& threads) {
    int sum = 0;
    for (const auto& thread : threads) {
        sum += thread->connected;
    }
    return sum;
}

AmfObject userRecord(const QString& name) {
    AmfObject record;
    record.set("UserName", name);
    record.set("myGender", "female");
    record.set("myDeviceID", name + "-device");
    return record;
}

// The stack is declared before the threads and the sender, so it is destroyed after them. Any
// failure to start or connect gives nullopt, not figures of a partial room.
std::optional<Figures> measureRoom(const Load& load) {
    DevStack stack({"--no-media"});
    if (!stack.start()) {
        std::fprintf(stderr, "dev stack: %s\n", qPrintable(stack.errorString()));
        return std::nullopt;
    }
    const QString room = stack.rtmpUrl().toString() + QStringLiteral("chat/lobby");
    auto threads = startThreads();
    for (int i = 0; i < load.clients; ++i) {
        ReceiverThread* thread = threads[size_t(i % receiverThreads)].get();
        // The receiver is created inside run so that its objects belong to the receiver thread.
        // Its handlers are set before connect, so no status is missed.
        thread->run([thread, room, i] {
            auto receiver = std::make_unique<RoomReceiver>();
            receiver->calls.on(QStringLiteral("onChatMSG"), [thread](const QList<AmfValue>& args) {
                thread->record(sentAt(args.value(0).toString().toLatin1()));
            });
            receiver->connection.setClient(&receiver->calls);
            QObject::connect(&receiver->connection, &rtmp::NetConnection::status,
                             [thread](const QString& code, const AmfValue&) {
                                 if (code == QLatin1String(rtmp::status::connectSuccess)) {
                                     ++thread->connected;
                                 }
                             });
            // Pads the number to four digits, so client 7 is bench0007 with the device
            // bench0007-device, and each client has a name of its own.
            receiver->connection.connect(
                room, {AmfValue(userRecord(QStringLiteral("bench%1").arg(i, 4, 10, QChar('0'))))});
            thread->owned.push_back(std::move(receiver));
        });
    }
    rtmp::NetConnection sender;
    bool senderIn = false;
    QObject::connect(&sender, &rtmp::NetConnection::status,
                     [&](const QString& code, const AmfValue&) {
                         // Assigned on each status, not latched: a later code other than success
                         // makes the sender count as out again.
                         senderIn = code == QLatin1String(rtmp::status::connectSuccess);
                     });
    sender.connect(room, {AmfValue(userRecord("sender"))});
    if (!waitFor([&] { return senderIn && connectedCount(threads) == load.clients; }, 60000)) {
        std::fprintf(stderr, "room: not every client connected\n");
        return std::nullopt;
    }
    return measure(load, threads, stack.processId(), [&](qint64 seq) {
        sender.call(QStringLiteral("onChatMSG"), {stampedLine(seq), 0x336699});
    });
}

// What the room delivers for one line, so that the fan-out moves as much.
qsizetype relayedSize() {
    const AmfObject record = userRecord("sender");
    return rtmp::Command{"onChatMSG",
                         0,
                         AmfValue::null(),
                         {stampedLine(0), record.value("UserName"), QStringLiteral("3368601"),
                          record.value("myDeviceID"), QString()}}
        .encode()
        .payload.size();
}

QByteArray frame(qint64 seq, qsizetype size) {
    QByteArray payload = stampedLine(seq).toLatin1();
    // The spaces follow the padded line, so sentAt still finds the time in the third field. A
    // payload already longer than size is left whole.
    payload = payload.leftJustified(size, ' ');
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian(quint32(payload.size()), out.data());
    return out + payload;
}

// Frames of [u32 length][payload] out of a growing buffer.
template <typename F> void takeFrames(QByteArray& buffer, F&& onFrame) {
    // Handles every complete frame and keeps the rest for the next read. With 10 bytes buffered
    // and a first length of 3, one frame of 7 bytes is passed on and 3 bytes stay, too few for a
    // length. The view includes the length and is valid only during the call, as the buffer is
    // trimmed afterwards.
    qsizetype at = 0;
    while (buffer.size() - at >= 4) {
        const quint32 length = qFromBigEndian<quint32>(buffer.constData() + at);
        if (buffer.size() - at - 4 < qsizetype(length)) {
            break;
        }
        onFrame(QByteArrayView(buffer.constData() + at, 4 + qsizetype(length)));
        at += 4 + qsizetype(length);
    }
    buffer.remove(0, at);
}

struct FanOutReceiver : QObject {
    QTcpSocket socket;
    QByteArray buffer;
};

std::optional<Figures> measureFanOut(const Load& load) {
    QProcess server;
    // Starts this same program as the server, so its CPU time is counted apart from that of the
    // clients.
    server.start(QCoreApplication::applicationFilePath(), {"--fan-out"});
    if (!server.waitForReadyRead(10000)) {
        std::fprintf(stderr, "fan-out server did not start\n");
        return std::nullopt;
    }
    const quint16 port = quint16(server.readLine().trimmed().toUInt());
    auto threads = startThreads();
    for (int i = 0; i < load.clients; ++i) {
        ReceiverThread* thread = threads[size_t(i % receiverThreads)].get();
        thread->run([thread, port] {
            auto receiver = std::make_unique<FanOutReceiver>();
            // The callbacks need an address that stays good once the unique_ptr has moved into
            // owned.
            FanOutReceiver* raw = receiver.get();
            QObject::connect(&raw->socket, &QTcpSocket::connected,
                             [thread] { ++thread->connected; });
            QObject::connect(&raw->socket, &QTcpSocket::readyRead, [thread, raw] {
                raw->buffer += raw->socket.readAll();
                takeFrames(raw->buffer,
                           [thread](QByteArrayView f) { thread->record(sentAt(f.sliced(4))); });
            });
            raw->socket.connectToHost(QHostAddress::LocalHost, port);
            thread->owned.push_back(std::move(receiver));
        });
    }
    QTcpSocket sender;
    sender.connectToHost(QHostAddress::LocalHost, port);
    if (!sender.waitForConnected(10000) ||
        !waitFor([&] { return connectedCount(threads) == load.clients; }, 60000)) {
        std::fprintf(stderr, "fan-out: not every client connected\n");
        return std::nullopt;
    }
    // The server counts a connection once it has seen it; give it a turn.
    waitFor([] { return false; }, 200);
    const qsizetype size = relayedSize();
    std::optional<Figures> figures = measure(load, threads, server.processId(),
                                             [&](qint64 seq) { sender.write(frame(seq, size)); });
    // The server's loop does not end by itself. Waiting for its exit keeps it from running on into
    // the next pair.
    server.kill();
    server.waitForFinished();
    return figures;
}

int serveFanOut() {
    QTcpServer server;
    // Port 0 lets the system pick a free one, which the parent reads from the printed line.
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        return 1;
    }
    std::printf("%u\n", server.serverPort());
    // Standard output is a pipe here and so buffered; unflushed, the port would not reach the
    // waiting parent.
    std::fflush(stdout);
    std::vector<QTcpSocket*> sockets;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            // Turns off Nagle's algorithm, which could hold small frames back and add to the
            // latency.
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            sockets.push_back(socket);
            // One buffer per connection, kept alive by the callback that captures it, as a frame
            // may arrive in pieces.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, [&, socket, buffer] {
                *buffer += socket->readAll();
                takeFrames(*buffer, [&](QByteArrayView f) {
                    const QByteArray bytes = f.toByteArray();
                    // The sender's own connection is in the list too, so it is also written to,
                    // though measure does not count that.
                    for (QTcpSocket* each : sockets) {
                        each->write(bytes);
                    }
                });
            });
        }
    });
    return QCoreApplication::exec();
}

void printFigures(const char* what, const Figures& f) {
    // The CPU percentage is of one core: 0.6 s over 3 s of wall time is 20%, and several busy
    // threads can exceed 100%.
    std::printf("%-8s %lld of %lld delivered in %.2f s: latency p50 %.2f ms, p99 %.2f ms, max "
                "%.2f ms; server CPU %.0f%%, %.2f us per delivery\n",
                what, f.delivered, f.expected, f.wallSeconds, f.p50Ms, f.p99Ms, f.maxMs,
                100 * f.serverCpuSeconds / f.wallSeconds, f.cpuPerDeliveryUs());
}

// Medians over the pairs of each figure and of its per-pair ratio.
void row(const QString& measure, const std::vector<Figures>& ours,
         const std::vector<Figures>& anchor, double (*figure)(const Figures&)) {
    // Entry i of both vectors must come from the same pair. The median ratio is not the ratio of
    // the medians: 2, 4, 9 against 1, 4, 3 has the ratios 2, 1, 3 and so 2, while the medians give
    // 4 / 3. An anchor figure of 0 yields the ratio 0.
    std::vector<double> a, b, ratios;
    for (size_t i = 0; i < ours.size(); ++i) {
        a.push_back(figure(ours[i]));
        b.push_back(figure(anchor[i]));
        ratios.push_back(b.back() > 0 ? a.back() / b.back() : 0.0);
    }
    bench::printRow(measure, QString::number(bench::median(a), 'f', 2),
                    QString::number(bench::median(b), 'f', 2), bench::median(ratios));
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Checked before the numbers are parsed, and after the application object exists, whose event
    // loop the server runs on.
    if (argc > 1 && QByteArrayView(argv[1]) == "--fan-out") {
        return serveFanOut();
    }
    // A line per entering client would bury the figures; the dev stack's
    // child process reads the same rules.
    qputenv("QT_LOGGING_RULES", "brizzolan.*.debug=false\nbrizzolan.*.info=false");
    const Load load{argc > 1 ? std::atoi(argv[1]) : 200, argc > 2 ? std::atoi(argv[2]) : 200,
                    argc > 3 ? std::atoi(argv[3]) : 3};
    // At least one pair, so that the medians have a value to work on.
    const int pairs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;

    // The room and the fan-out in turns, so that both see the same machine.
    std::vector<Figures> rooms, fanOuts;
    bool complete = true;
    for (int i = 0; i < pairs; ++i) {
        const auto room = measureRoom(load);
        const auto fanOut = measureFanOut(load);
        if (!room || !fanOut) {
            return 1;
        }
        printFigures("room", *room);
        printFigures("fan-out", *fanOut);
        // One run short of its expected deliveries makes the exit code 1, but the remaining pairs
        // and the table are still printed.
        complete =
            complete && room->delivered == room->expected && fanOut->delivered == fanOut->expected;
        rooms.push_back(*room);
        fanOuts.push_back(*fanOut);
    }
    std::printf("%d clients on %d threads, one sender at %d messages/s for %d s, %d pairs\n",
                load.clients, receiverThreads, load.rate, load.seconds, pairs);
    const QString load_ = QStringLiteral("%1 clients at %2 msg/s, median of %3 pairs")
                              .arg(load.clients)
                              .arg(load.rate)
                              .arg(pairs);
    row(QStringLiteral("relay latency p50 (ms), %1").arg(load_), rooms, fanOuts,
        [](const Figures& f) { return f.p50Ms; });
    row(QStringLiteral("relay latency p99 (ms), %1").arg(load_), rooms, fanOuts,
        [](const Figures& f) { return f.p99Ms; });
    row(QStringLiteral("relay server CPU per delivery (us), %1").arg(load_), rooms, fanOuts,
        [](const Figures& f) { return f.cpuPerDeliveryUs(); });
    return complete ? 0 : 1;
}
