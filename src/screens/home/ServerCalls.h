#pragma once

#include "AmfValue.h"
#include "RemoteClient.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

// The calls the messaging server makes on this client, on the chat
// connection or as messages on users_so, in one table. Each entry says
// which arguments it needs and whether it is dropped while the app is in
// the background, so neither rule is repeated in the handlers: a handler
// runs only with the arguments it asked for, and only when it may run.
class ServerCalls {
public:
    enum class Arg { Text, Number };
    enum class WhileIdle { Run, Drop };
    using Handler = std::function<void(const QList<rtmp::AmfValue>& arguments)>;

    // isIdle tells whether the app is in the background right now.
    explicit ServerCalls(std::function<bool()> isIdle);
    ServerCalls(const ServerCalls&) = delete;
    ServerCalls& operator=(const ServerCalls&) = delete;

    void add(const QString& name, QList<Arg> arguments, WhileIdle whileIdle, Handler handler);

    // Runs the handler of name. False when the name is unknown, the
    // arguments are too few or of another type, or the call is dropped
    // because the app is in the background; each case is logged.
    bool invoke(const QString& name, const QList<rtmp::AmfValue>& arguments) const;

    bool contains(const QString& name) const { return m_entries.contains(name); }
    bool dropsWhileIdle(const QString& name) const;

    // The receiver to give the chat connection and users_so.
    rtmp::RemoteClient* client() { return &m_client; }

private:
    struct Entry {
        QList<Arg> arguments;
        WhileIdle whileIdle = WhileIdle::Run;
        Handler handler;
    };

    std::function<bool()> m_isIdle;
    QHash<QString, Entry> m_entries;
    rtmp::RemoteClient m_client;
};
