#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <vector>

namespace rtmp {
class NetConnection;
class RemoteClient;
} // namespace rtmp

// People writing into one room of the messaging server at a steady rate,
// each a client of its own, on a thread of their own, so that whoever sits
// in the room gets the lines over its socket one by one as the server
// relays them. Line n reads "message n from a busy room", numbered on
// from one burst to the next; sentAt(n) is the steady clock in ns when it
// went out.
//
//     RoomVoices voices(stack.rtmpUrl().toString() + "chat/lobby", 5);
//     voices.waitUntilIn();
//     voices.say(3000, 1000); // 3,000 lines, 1,000 a second
//     while (!voices.done()) ...
class RoomVoices {
public:
    RoomVoices(const QString& room, int people);
    ~RoomVoices();
    RoomVoices(const RoomVoices&) = delete;
    RoomVoices& operator=(const RoomVoices&) = delete;

    bool waitUntilIn(int timeoutMs = 20000);
    // Starts a burst of lines numbered from firstLine(); they are spread
    // evenly over the time it takes.
    void say(int lines, int perSecond);
    bool done() const { return m_sent.load() >= m_total.load(); }
    int firstLine() const { return m_first; }
    // 0 for a line of the burst not sent yet.
    qint64 sentAt(int line) const { return m_sentAt.at(size_t(line - m_first)).load(); }
    static int lineNumber(const QString& text);
    // The clock of sentAt(), in ns.
    static qint64 clockNs();

private:
    struct Person;
    void tick();

    QThread m_thread;
    QObject m_context;                             // lives on m_thread
    std::vector<std::unique_ptr<Person>> m_people; // used on m_thread only
    QTimer* m_timer = nullptr;
    QElapsedTimer m_clock;
    int m_perSecond = 0;
    int m_first = 0;
    std::atomic<int> m_in{0};
    std::atomic<int> m_sent{0};
    std::atomic<int> m_total{0};
    std::vector<std::atomic<qint64>> m_sentAt;
};
