#pragma once

#include "AmfValue.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>

namespace rtmp {

class ChunkedMessage;
class RtmpServer;
class RtmpSocket;
class ServerSharedObject;
struct RtmpMessage;
struct Command;
struct SharedObjectMessage;

// One client of an RtmpServer, from its connect request to its end. It
// deletes itself after disconnected(); hold it in a QPointer.
class ServerConnection : public QObject {
    Q_OBJECT

public:
    static constexpr int connectRequestTimeoutMs = 30000;

    quint64 id() const { return m_id; }
    // The application path the client asked for, e.g. "chat/room7".
    QString app() const { return m_app; }
    QString tcUrl() const { return m_commandObject["tcUrl"].toString(); }
    const AmfValue& commandObject() const { return m_commandObject; }
    const QList<AmfValue>& connectArguments() const { return m_arguments; }
    QHostAddress peerAddress() const;
    bool isAccepted() const { return m_accepted; }

    void accept();
    // Answers "NetConnection.Connect.Rejected" with an application object
    // {msg: message} and closes.
    void reject(const QString& message);
    void reject(const AmfValue& application);
    // A call the client receives by name; no result is awaited.
    void call(const QString& name, const QList<AmfValue>& arguments = {});
    // The same call to each accepted connection, encoded once for all.
    static void callEach(const QList<ServerConnection*>& connections, const QString& name,
                         const QList<AmfValue>& arguments = {});
    // Drops the client; disconnected() follows.
    void close();

signals:
    // A call from the client, other than the protocol's own commands.
    void callReceived(const QString& name, const QList<rtmp::AmfValue>& arguments);
    void disconnected();

private:
    friend class RtmpServer;
    friend class ServerSharedObject;

    ServerConnection(RtmpServer* server, RtmpSocket* socket, quint64 id);
    ~ServerConnection() override;

    void send(const RtmpMessage& message);
    void send(const ChunkedMessage& message);
    void onMessage(const RtmpMessage& message);
    void handleCommand(const Command& command, quint32 streamId);
    void handleSharedObject(const SharedObjectMessage& message);
    void answer(double transactionId, const QList<AmfValue>& values, bool ok = true);
    void onClosed();

    QPointer<RtmpServer> m_server;
    RtmpSocket* m_socket;
    quint64 m_id;
    QString m_app;
    AmfValue m_commandObject;
    QList<AmfValue> m_arguments;
    bool m_requested = false;
    bool m_answered = false;
    bool m_accepted = false;
    bool m_gone = false;
    quint32 m_lastStreamId = 0;
    double m_connectTransaction = 1;
    QList<QPointer<ServerSharedObject>> m_subscriptions;
};

} // namespace rtmp
