#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// A TCP relay on loopback in front of one upstream port, standing for a
// slow uplink: what clients send upstream passes at most at a set rate, or
// not at all while paused; the other way is not held. The client side
// keeps small buffers, so a held-back client feels it in its own queue.
//
//     ThrottledRelay relay;
//     QVERIFY(relay.listen(nginx.port()));
//     relay.setRate(100'000 / 8);      // 100 kbit/s
//     relay.pause();
class ThrottledRelay : public QObject {
    Q_OBJECT

public:
    explicit ThrottledRelay(QObject* parent = nullptr);
    ~ThrottledRelay() override;

    bool listen(quint16 upstreamPort);
    quint16 port() const { return m_server.serverPort(); }
    // 0: as fast as the client sends.
    void setRate(qint64 bytesPerSecond) { m_rate = bytesPerSecond; }
    void pause() { m_paused = true; }
    void resume() { m_paused = false; }
    qint64 bytesUpstream() const { return m_upstreamBytes; }

private:
    struct Pair {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
    };
    void onNewConnection();
    void pump();

    QTcpServer m_server;
    quint16 m_upstreamPort = 0;
    QList<Pair> m_pairs;
    QTimer m_pump;
    QElapsedTimer m_clock;
    qint64 m_lastPump = 0;
    double m_budget = 0;
    qint64 m_rate = 0;
    bool m_paused = false;
    qint64 m_upstreamBytes = 0;
};
