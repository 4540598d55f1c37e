#pragma once

#include "AmfValue.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace rtmp {

// The receiver of calls a server makes by name, on a connection or as
// messages sent on a shared object. Arguments arrive positionally; no
// result goes back. One client may serve several connections and objects.
class RemoteClient {
public:
    using Handler = std::function<void(const QList<AmfValue>& arguments)>;
    using AnyHandler = std::function<void(const QString& name, const QList<AmfValue>& arguments)>;

    void on(const QString& name, Handler handler);
    // Receives the calls no named handler takes, e.g. for a tool that
    // prints whatever a server sends.
    void onAny(AnyHandler handler) { m_any = std::move(handler); }
    bool handles(const QString& name) const { return m_handlers.contains(name); }
    // Runs the handler for name, else the catch-all; a name that neither
    // takes is logged and ignored.
    bool invoke(const QString& name, const QList<AmfValue>& arguments) const;

private:
    QHash<QString, Handler> m_handlers;
    AnyHandler m_any;
};

} // namespace rtmp
