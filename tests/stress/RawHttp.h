#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>

#include <algorithm>
#include <memory>

// One loopback HTTP connection driven byte by byte, for requests no client
// library would send: unfinished, oversized, or many at once.
class RawHttp {
public:
    explicit RawHttp(quint16 port)
        : m_socket(std::make_unique<QTcpSocket>()) {
        QObject::connect(m_socket.get(), &QTcpSocket::readyRead,
                         [this] { m_received += m_socket->readAll(); });
        m_socket->connectToHost(QHostAddress::LocalHost, port);
    }

    static QByteArray request(const QByteArray& method, const QByteArray& path,
                              const QByteArray& body = {}, const QByteArray& headerLines = {}) {
        QByteArray out = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headerLines;
        if (!body.isEmpty() || method == "POST")
            out += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                   QByteArray::number(body.size()) + "\r\n";
        return out + "\r\n" + body;
    }

    void send(const QByteArray& bytes) { m_socket->write(bytes); }
    QTcpSocket& socket() { return *m_socket; }
    bool isClosed() const { return m_socket->state() == QAbstractSocket::UnconnectedState; }
    qint64 pendingBytes() const { return m_socket->bytesToWrite(); }

    // The status of the first answer; 0 until its status line has come.
    int status() const {
        if (!m_received.startsWith("HTTP/1.1 ") || m_received.size() < 12)
            return 0;
        return m_received.mid(9, 3).toInt();
    }
    // True once a whole answer (head and the body its length announces) has come.
    bool answered() const {
        const qsizetype headEnd = m_received.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return false;
        const QByteArray head = m_received.left(headEnd).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const qsizetype length =
            at < 0 ? 0
                   : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
        return m_received.size() >= headEnd + 4 + length;
    }
    const QByteArray& received() const { return m_received; }
    // Drops what came before that offset, e.g. answers already counted.
    void forget(qsizetype upTo) { m_received.remove(0, std::max<qsizetype>(0, upTo)); }
    QByteArray body() const {
        const qsizetype headEnd = m_received.indexOf("\r\n\r\n");
        return headEnd < 0 ? QByteArray() : m_received.mid(headEnd + 4);
    }

private:
    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_received;
};
