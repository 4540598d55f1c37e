#pragma once

#include "AmfValue.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace rtmp {

class NetConnection;
class RemoteClient;
struct SharedObjectMessage;

// A remote shared object as a client sees it: read-only slots that follow
// the server's events in arrival order (use success, clear, change, remove),
// and messages sent on the object delivered to a RemoteClient by handler
// name. sync() tells which slots an event batch touched.
class SharedObject : public QObject {
    Q_OBJECT

public:
    // uri is the address of the connection the object lives at; connect()
    // refuses a connection to any other address.
    SharedObject(const QString& name, const QString& uri, bool persistent,
                 QObject* parent = nullptr);
    ~SharedObject() override;

    bool connect(NetConnection* connection);
    // Tells the server we leave; the slots stay as they were.
    void close();
    void setClient(RemoteClient* client) { m_client = client; }

    QString name() const { return m_name; }
    QString uri() const { return m_uri; }
    bool isPersistent() const { return m_persistent; }
    bool isConnected() const { return m_connected; }
    quint32 version() const { return m_version; }
    const QMap<QString, AmfValue>& data() const { return m_data; }
    AmfValue value(const QString& key) const { return m_data.value(key); }

signals:
    void connectedChanged(bool connected);
    void sync(const QStringList& changed);
    void status(const QString& code, const QString& level);

private:
    friend class NetConnection;

    void handleMessage(const SharedObjectMessage& message);
    void connectionLost();
    void setConnected(bool connected);

    QString m_name;
    QString m_uri;
    bool m_persistent;
    bool m_connected = false;
    quint32 m_version = 0;
    QMap<QString, AmfValue> m_data;
    QPointer<NetConnection> m_connection;
    RemoteClient* m_client = nullptr;
};

} // namespace rtmp
