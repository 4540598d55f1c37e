#pragma once

#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

// A TCP relay on loopback in front of a server, for stalls of the path
// from the server to its clients: while paused, what the server sends
// waits (as it would in a stalled network's buffers) and arrives as one
// burst when the path comes back. Each client has its own connection to
// the server; client-to-server traffic always flows.
class StallRelay : public QObject {
public:
    explicit StallRelay(quint16 serverPort);

    // rtmp://127.0.0.1:PORT/ followed by `path`.
    QString url(const QString& path) const;
    void pause();
    void resume();

private:
    struct Path {
        QTcpSocket* client;
        QTcpSocket* server;
    };
    void accept();
    void forwardToClient(const Path& path);

    quint16 m_serverPort;
    QTcpServer m_listener;
    QList<Path> m_paths;
    bool m_paused = false;
};
