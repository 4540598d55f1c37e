#pragma once

#include "AmfValue.h"
#include "RemoteClient.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The calls the messaging server makes on this client, on the chat
// connection or as messages on users_so, in one table. Each entry says
// which arguments its handler reads and whether it is dropped while the app
// is in the background, so neither rule is repeated in the handlers: a
// handler runs only with the arguments it reads, and only when it may run.
class ServerCalls {
public:
    // Colour: an unsigned 24-bit RGB number, sent as a number or as its
    // decimal text; servers differ.
    enum class Arg { Text, Number, Colour };
    enum class WhileIdle { Run, Drop };
    using Handler = std::function<void(const QList<rtmp::AmfValue>& arguments)>;

    struct Call {
        QString name;
        // The leading arguments a handler reads; more may come and are ignored.
        QList<Arg> arguments;
        WhileIdle whileIdle = WhileIdle::Run;
    };

    // Every call the server may make, in the wire's order.
    static const QList<Call>& table();
    // The value of a Colour argument; empty when it is none.
    static std::optional<quint32> colour(const rtmp::AmfValue& value);

    // isIdle tells whether the app is in the background right now.
    explicit ServerCalls(std::function<bool()> isIdle);
    ServerCalls(const ServerCalls&) = delete;
    ServerCalls& operator=(const ServerCalls&) = delete;

    // Gives a call of the table its handler; false for a name outside it.
    bool on(const QString& name, Handler handler);

    // Runs the handler of name. False when the name is unknown, the
    // arguments are too few or of another type, or the call is dropped
    // because the app is in the background; each case is logged. A call of
    // the table that has no handler is accepted and changes nothing.
    bool invoke(const QString& name, const QList<rtmp::AmfValue>& arguments) const;

    // The receiver to give the chat connection and users_so.
    rtmp::RemoteClient* client() { return &m_client; }

private:
    struct Entry {
        Call call;
        Handler handler;
    };

    std::function<bool()> m_isIdle;
    QHash<QString, Entry> m_entries;
    rtmp::RemoteClient m_client;
};
