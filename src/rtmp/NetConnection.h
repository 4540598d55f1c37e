#pragma once

#include "AmfValue.h"
#include "Command.h"
#include "RtmpMessage.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace rtmp {

class RemoteClient;
class RtmpSocket;
class SharedObject;
class NetStream;
struct SharedObjectMessage;

// The client side of one RTMP connection to an application instance.
//
//   connect("rtmp://host[:port]/app[/instance]", {record}) opens it, sending
//   the usual command object (objectEncoding 0) and the given arguments.
//   status(code, info) reports "NetConnection.Connect.Success", ".Rejected"
//   (info is the server's, with `application` when it sent one), ".Failed"
//   (TCP, handshake, a "close" call before any answer, or no answer within
//   the connect time limit) and ".Closed" (an established or rejected
//   connection ended, or the app called close()). Server calls go to the
//   RemoteClient by name, "close" on an established connection too;
//   `_result`, `_error` and `onStatus` are handled here.
//
// The object can connect again after a close; nothing of the old socket
// reaches the new connection, since the old socket is cut off at close.
class NetConnection : public QObject {
    Q_OBJECT

public:
    using ResultHandler = std::function<void(bool ok, const QList<AmfValue>& values)>;

    static constexpr int defaultConnectTimeoutMs = 20000;

    explicit NetConnection(QObject* parent = nullptr);
    ~NetConnection() override;

    // How long a connect may take, from the call to the server's answer;
    // applies from the next connect.
    void setConnectTimeout(int milliseconds) { m_connectTimeoutMs = milliseconds; }

    // False (and a queued "Failed") when the address is not an rtmp URL
    // with an application.
    bool connect(const QString& url, const QList<AmfValue>& arguments = {});
    void close();
    // A remote call; with onResult, the server's _result or _error reaches it.
    void call(const QString& name, const QList<AmfValue>& arguments = {},
              ResultHandler onResult = {});
    // Not owned; must outlive the connection or be reset first.
    void setClient(RemoteClient* client) { m_client = client; }

    QString uri() const { return m_uri; }
    bool isConnected() const { return m_state == State::Connected; }
    // What was sent and still waits for the link: a publisher's measure of
    // a link too slow for its stream.
    qint64 queuedBytes() const;
    // The server's input waits until takeInput(), for at most maxMs
    // (RtmpSocket::holdInput); nothing happens while not connected.
    void holdInput(int maxMs);
    void takeInput();

signals:
    void status(const QString& code, const rtmp::AmfValue& info);

private:
    friend class SharedObject;
    friend class NetStream;

    enum class State { Idle, Connecting, AwaitingAnswer, Connected };

    void send(const RtmpMessage& message);
    void attach(SharedObject* object);
    void detach(SharedObject* object);
    void attach(quint32 streamId, NetStream* stream);
    void detach(quint32 streamId);

    void onReady();
    void onMessage(const RtmpMessage& message);
    void onSocketClosed(const QString& reason);
    void handleCommand(const Command& command);
    void handleData(const RtmpMessage& message);
    void handleSharedObject(const RtmpMessage& message);
    void handleUserControl(const RtmpMessage& message);
    void dispatch(const QString& name, double transactionId, const QList<AmfValue>& arguments);
    void teardown();
    void emitQueued(const QString& code, const AmfValue& info);

    State m_state = State::Idle;
    RtmpSocket* m_socket = nullptr;
    QString m_uri;
    QString m_app;
    QList<AmfValue> m_arguments;
    double m_nextTransaction = 2; // 1 is the connect
    QHash<double, ResultHandler> m_pending;
    QHash<QString, QPointer<SharedObject>> m_sharedObjects;
    QHash<quint32, QPointer<NetStream>> m_streams;
    RemoteClient* m_client = nullptr;
    int m_connectTimeoutMs = defaultConnectTimeoutMs;
    QTimer m_connectTimer;
};

AmfValue statusInfo(const QString& code, const QString& level, const QString& description);

} // namespace rtmp
