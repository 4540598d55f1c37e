/*
 * Routes a server's call by name: a handler registered under that name comes first, the catch-all
 * takes what is left, and the result tells whether either ran.
 */
#include "RemoteClient.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRemoteClient, "brizzolan.rtmp.client")

namespace rtmp {

void RemoteClient::on(const QString& name, Handler handler) {
    m_handlers.insert(name, std::move(handler));
}

bool RemoteClient::invoke(const QString& name, const QList<AmfValue>& arguments) const {
    const auto it = m_handlers.constFind(name);
    if (it == m_handlers.constEnd() && m_any) {
        // Copied like the named handler below, since the catch-all may replace itself through
        // onAny() during the call.
        const AnyHandler any = m_any;
        any(name, arguments);
        return true;
    }
    if (it == m_handlers.constEnd()) {
        qCDebug(lcRemoteClient) << "no handler for server call" << name;
        return false;
    }
    // A copy, so that a handler may replace handlers while it runs.
    const Handler handler = it.value();
    handler(arguments);
    return true;
}

} // namespace rtmp
