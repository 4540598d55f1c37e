#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

class QTcpSocket;

// What one connection to the web host may cost.
struct RequestLimits {
    int maxHeadBytes = 16 * 1024;          // request line and header fields
    qint64 maxBodyBytes = 8 * 1024 * 1024; // a picture upload fits
    int timeoutMs = 30000;                 // to finish a request, counted from the
                                           // connection or the previous request
};

// Watches the bytes of one web host connection before the HTTP parser gets
// them, which keeps a whole request in memory however long it is and waits
// for its end however long that takes. A head past its limit is answered
// 431, a body past its limit (or of unknown length) 413 or 411, and the
// connection is then drained and closed; a connection that does not finish
// a request in time is closed. It must see every byte first: it is made
// before the HTTP server connects to the socket.
class RequestGuard : public QObject {
    Q_OBJECT

public:
    // parser is the receiver of the socket's readyRead that parses requests;
    // it is cut off when a request is refused.
    RequestGuard(QTcpSocket* socket, const RequestLimits& limits, QObject* parser);

private:
    enum class State { Head, Body, Draining };

    void onReadyRead();
    // Takes bytes of the head from data at *at; false when the request was refused.
    bool takeHead(const QByteArray& data, qsizetype* at);
    bool startBody();
    void finishRequest();
    void refuse(int status, const QByteArray& why);
    void onTimeout();

    QTcpSocket* m_socket;
    RequestLimits m_limits;
    QObject* m_parser;
    State m_state = State::Head;
    QByteArray m_head;
    qint64 m_bodyLeft = 0;
    QTimer m_timer;
};
