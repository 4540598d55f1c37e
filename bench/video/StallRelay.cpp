/*
 * Pairs each accepted client with its own connection to the server and copies bytes both ways,
 * holding back the server's side while paused.
 */
#include "StallRelay.h"

StallRelay::StallRelay(quint16 serverPort)
    : m_serverPort(serverPort) {
    // Port 0 lets the system pick a free one, which url() then reports.
    m_listener.listen(QHostAddress::LocalHost, 0);
    connect(&m_listener, &QTcpServer::newConnection, this, &StallRelay::accept);
}

QString StallRelay::url(const QString& path) const {
    return QStringLiteral("rtmp://127.0.0.1:%1/%2").arg(m_listener.serverPort()).arg(path);
}

void StallRelay::accept() {
    auto* client = m_listener.nextPendingConnection();
    // The server socket is the client's child, so deleting the client frees both.
    auto* server = new QTcpSocket(client);
    const Path path{client, server};
    m_paths.append(path);
    // Written before the connection is up, it waits in the socket.
    server->connectToHost(QHostAddress::LocalHost, m_serverPort);
    connect(client, &QTcpSocket::readyRead, server, [=] { server->write(client->readAll()); });
    connect(server, &QTcpSocket::readyRead, client, [=, this] {
        if (!m_paused) {
            forwardToClient(path);
        }
    });
    connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
    // The path leaves the list before its sockets are deleted, since resume() walks that list.
    connect(client, &QTcpSocket::disconnected, this, [=, this] {
        m_paths.removeIf([=](const Path& p) { return p.client == client; });
        client->deleteLater();
    });
}

void StallRelay::forwardToClient(const Path& path) {
    path.client->write(path.server->readAll());
}

void StallRelay::pause() {
    m_paused = true;
}

void StallRelay::resume() {
    m_paused = false;
    // Data that arrived during the pause raises no second readyRead, so it has to be forwarded
    // here.
    for (const Path& path : m_paths) {
        forwardToClient(path);
    }
}
