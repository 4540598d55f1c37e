#pragma once

#include "AmfValue.h"
#include "SharedObjectMessage.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>

namespace rtmp {

class RtmpServer;
class ServerConnection;

// A shared object held by the server for one application instance. The
// server sets and removes slots; every subscriber gets each change as it
// happens, and a new subscriber gets all slots at once.
class ServerSharedObject : public QObject {
    Q_OBJECT

public:
    QString instance() const { return m_instance; }
    QString name() const { return m_name; }
    bool isPersistent() const { return m_persistent; }
    quint32 version() const { return m_version; }
    const QMap<QString, AmfValue>& data() const { return m_data; }
    AmfValue value(const QString& key) const { return m_data.value(key); }
    QList<ServerConnection*> subscribers() const;

    void setValue(const QString& key, const AmfValue& value);
    void remove(const QString& key);
    void clear();
    // A message every subscriber's handler of that name receives.
    void send(const QString& handler, const QList<AmfValue>& arguments = {});

signals:
    void subscribed(rtmp::ServerConnection* connection);
    void unsubscribed(rtmp::ServerConnection* connection);

private:
    friend class RtmpServer;
    friend class ServerConnection;

    ServerSharedObject(RtmpServer* server, const QString& instance, const QString& name,
                       bool persistent);

    void subscribe(ServerConnection* connection);
    void unsubscribe(ServerConnection* connection);
    void broadcast(const SharedObjectMessage::Event& event);
    SharedObjectMessage message() const;

    RtmpServer* m_server;
    QString m_instance;
    QString m_name;
    bool m_persistent;
    quint32 m_version = 0;
    QMap<QString, AmfValue> m_data;
    QList<QPointer<ServerConnection>> m_subscribers;
};

} // namespace rtmp
