#pragma once

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

namespace rtmp {

class ServerConnection;
class ServerSharedObject;

// The server role, for a messaging server built on this library.
//
//   RtmpServer server;
//   server.listen(QHostAddress::LocalHost, 0);
//   connect(&server, &RtmpServer::connectRequested, [&](ServerConnection* c) {
//       c->app();                // "chat/lobby": application and instance
//       c->connectArguments();   // the client's extra connect arguments
//       c->accept();             // or c->reject("why"), which also closes
//       connect(c, &ServerConnection::callReceived, ...);   // client → server
//       connect(c, &ServerConnection::disconnected, ...);
//       c->call("serverMSG", {"welcome"});                  // server → client
//   });
//   auto* users = server.sharedObject("chat/lobby", "users_so");
//   users->setValue("u1", record);   // every subscriber gets the change
//   users->send("onChatMSG", {...}); // a message to every subscriber
//
// Shared objects live in one registry per application instance (the
// connection's app string); clients join them with a use. A temporary object
// is discarded with its slots when its last subscriber leaves; a persistent
// one stays for the life of the server (in memory only). Clients cannot
// write slots: the server owns the data. No media is relayed.
class RtmpServer : public QObject {
    Q_OBJECT

public:
    explicit RtmpServer(QObject* parent = nullptr);
    ~RtmpServer() override;

    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 serverPort() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }
    // Stops listening and drops every connection.
    void close();

    QList<ServerConnection*> connections() const;
    // The object of that name in that instance, created when absent.
    ServerSharedObject* sharedObject(const QString& instance, const QString& name,
                                     bool persistent = false);
    ServerSharedObject* findSharedObject(const QString& instance, const QString& name) const;
    // Whether a client's use of a name this server has not made creates the
    // object (the default). A server that serves only its own objects turns
    // it off, so that clients cannot fill its memory with names; such a use
    // is then ignored.
    void setClientsCreateSharedObjects(bool allowed) { m_clientsCreate = allowed; }

signals:
    // A client asked to connect; the receiver must accept() or reject() it,
    // now or later. A connection left unanswered waits.
    void connectRequested(rtmp::ServerConnection* connection);

private:
    friend class ServerConnection;
    friend class ServerSharedObject;

    void onNewConnection();
    void discardIfUnused(ServerSharedObject* object);

    QTcpServer m_server;
    QList<QPointer<ServerConnection>> m_connections;
    QHash<QString, QHash<QString, ServerSharedObject*>> m_sharedObjects;
    bool m_clientsCreate = true;
};

} // namespace rtmp
