/*
 * Relays TCP connections to one local port, holding back only the upstream direction. Each client
 * is paired with an upstream socket; downstream bytes are copied as they arrive, while a timer
 * moves upstream bytes within a byte budget that all pairs share.
 */
#include "ThrottledRelay.h"

namespace {
constexpr int pumpMs = 10;
constexpr int clientBufferBytes = 8 * 1024;
} // namespace

ThrottledRelay::ThrottledRelay(QObject* parent)
    : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &ThrottledRelay::onNewConnection);
    m_pump.setInterval(pumpMs);
    m_pump.setTimerType(Qt::PreciseTimer);
    connect(&m_pump, &QTimer::timeout, this, &ThrottledRelay::pump);
}

ThrottledRelay::~ThrottledRelay() {
    // The sockets have no parent, so they are freed here; a pointer already null is harmless to
    // delete.
    for (const Pair& pair : m_pairs) {
        delete pair.client;
        delete pair.upstream;
    }
}

bool ThrottledRelay::listen(quint16 upstreamPort) {
    m_upstreamPort = upstreamPort;
    m_clock.start();
    m_pump.start();
    return m_server.listen(QHostAddress::LocalHost, 0);
}

void ThrottledRelay::onNewConnection() {
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        client->setParent(nullptr);
        // Both Qt's buffer and the system's are limited; with either left large, the relay would
        // take in the client's data however low the rate.
        client->setReadBufferSize(clientBufferBytes);
        client->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, clientBufferBytes);
        auto* upstream = new QTcpSocket;
        upstream->connectToHost(QHostAddress::LocalHost, m_upstreamPort);
        connect(upstream, &QTcpSocket::readyRead, client,
                [client, upstream] { client->write(upstream->readAll()); });
        const auto end = [client, upstream] {
            client->disconnectFromHost();
            upstream->disconnectFromHost();
        };
        connect(upstream, &QTcpSocket::disconnected, client, end);
        connect(client, &QTcpSocket::disconnected, upstream, end);
        m_pairs.append(Pair{client, upstream});
    }
}

void ThrottledRelay::pump() {
    const qint64 now = m_clock.elapsed();
    // Real elapsed time is credited, so a late tick is partly made up: at 12500 bytes a second, 10
    // ms adds 125 bytes and the cap is 250. The clock also moves on while paused.
    const qint64 elapsed = now - std::exchange(m_lastPump, now);
    if (m_paused) {
        m_budget = 0;
        return;
    }
    // At most one pump period's worth carries over, so a pause is no credit.
    m_budget = std::min(m_budget + double(m_rate) * elapsed / 1000.0,
                        double(m_rate) * pumpMs * 2 / 1000.0);
    for (const Pair& pair : m_pairs) {
        // Until upstream is connected, the client's bytes stay unread in its socket and none are
        // lost.
        if (!pair.client || !pair.upstream ||
            pair.upstream->state() != QAbstractSocket::ConnectedState) {
            continue;
        }
        // Earlier pairs draw on the budget first. The cast drops a fraction of a byte, which stays
        // in m_budget for the next tick.
        const qint64 allowed = m_rate > 0 ? qint64(m_budget) : pair.client->bytesAvailable();
        if (allowed <= 0) {
            continue;
        }
        const QByteArray bytes = pair.client->read(allowed);
        pair.upstream->write(bytes);
        m_upstreamBytes += bytes.size();
        if (m_rate > 0) {
            m_budget -= double(bytes.size());
        }
    }
}
