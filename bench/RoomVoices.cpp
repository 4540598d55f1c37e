/*
 * Puts simulated chat users on one worker thread and has them take turns sending numbered lines at
 * a fixed rate. The constructor builds the timer and the connections on that thread; waitUntilIn()
 * then waits for the connections to succeed, and say() starts a burst that tick() sends. The
 * caller and the worker share atomic counters and send times, so progress can be read while lines
 * go out.
 */
#include "RoomVoices.h"

#include "AmfValue.h"
#include "NetConnection.h"
#include "RemoteClient.h"
#include "StatusCodes.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <chrono>

using rtmp::AmfObject;
using rtmp::AmfValue;

struct RoomVoices::Person {
    rtmp::NetConnection connection;
    rtmp::RemoteClient calls;
    double colour = 0;
};

// Blocks until the worker has created everyone, so m_people has its final size before the caller
// reads it in waitUntilIn(). The connections may still be pending on return.
RoomVoices::RoomVoices(const QString& room, int people) {
    m_context.moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(
        &m_context,
        [this, room, people] {
            m_timer = new QTimer(&m_context);
            m_timer->setTimerType(Qt::PreciseTimer);
            m_timer->setInterval(1);
            QObject::connect(m_timer, &QTimer::timeout, &m_context, [this] { tick(); });
            for (int i = 0; i < people; ++i) {
                auto person = std::make_unique<Person>();
                // What the room sends back is read and dropped.
                person->calls.onAny([](const QString&, const QList<AmfValue>&) {});
                person->connection.setClient(&person->calls);
                QObject::connect(&person->connection, &rtmp::NetConnection::status,
                                 [this](const QString& code, const AmfValue&) {
                                     if (code == QLatin1String(rtmp::status::connectSuccess)) {
                                         ++m_in;
                                     }
                                 });
                const QString name = QStringLiteral("voice%1").arg(i + 1);
                AmfObject record;
                record.set("UserName", name);
                record.set("myGender", i % 2 ? "male" : "female");
                record.set("myDeviceID", name + QStringLiteral("-device"));
                record.set("myPicURL", QStringLiteral("http://127.0.0.1:9/%1.png").arg(name));
                // The mask keeps the colour within 24 bits; person 1 gets 0x335577 + 0x224411 =
                // 0x559988.
                person->colour = double((0x335577 + i * 0x224411) & 0xFFFFFF);
                person->connection.connect(room, {AmfValue(record)});
                m_people.push_back(std::move(person));
            }
        },
        Qt::BlockingQueuedConnection);
}

// The timer and connections are destroyed on the thread they were created on, while its event loop
// still runs to take the call.
RoomVoices::~RoomVoices() {
    QMetaObject::invokeMethod(
        &m_context,
        [this] {
            delete m_timer;
            m_people.clear();
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

bool RoomVoices::waitUntilIn(int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    while (m_in.load() < int(m_people.size()) && waited.elapsed() < timeoutMs) {
        // Keeps the caller's own events flowing while it waits.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return m_in.load() == int(m_people.size());
}

// Call it only once done() holds: the send times are replaced here, on the caller's thread, while
// a running burst would still write to them.
void RoomVoices::say(int lines, int perSecond) {
    // Must precede the new m_total: after a burst of 3000 lines from 0, the next one starts at
    // 3000.
    m_first += m_total.load();
    m_sentAt = std::vector<std::atomic<qint64>>(size_t(lines));
    m_sent = 0;
    m_total = lines;
    QMetaObject::invokeMethod(
        &m_context,
        [this, perSecond] {
            m_perSecond = perSecond;
            m_clock.start();
            m_timer->start();
        },
        Qt::BlockingQueuedConnection);
}

// Every line that is due by now goes out, so that a late timer does not
// slow the rate down.
void RoomVoices::tick() {
    // At 1000 lines a second, 2.5 ms after the start gives 2 lines due; the total caps it.
    const int due =
        std::min(m_total.load(), int(m_clock.nsecsElapsed() * m_perSecond / 1000000000));
    for (int line = m_sent.load(); line < due; ++line) {
        Person& person = *m_people[size_t(line) % m_people.size()];
        // Stamped before the call, so a measured delay includes the sending itself.
        m_sentAt[size_t(line)] = clockNs();
        person.connection.call(
            QStringLiteral("onChatMSG"),
            {QStringLiteral("message %1 from a busy room").arg(m_first + line), person.colour});
        m_sent = line + 1;
    }
    if (m_sent.load() >= m_total.load()) {
        m_timer->stop();
    }
}

qint64 RoomVoices::clockNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Gives -1 for text that is not one of these lines.
int RoomVoices::lineNumber(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("message (\\d+) from a busy room"));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}
