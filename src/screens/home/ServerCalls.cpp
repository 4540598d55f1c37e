#include "ServerCalls.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcServerCalls, "brizzolan.home.calls")

namespace {
bool matches(ServerCalls::Arg expected, const rtmp::AmfValue& value) {
    switch (expected) {
    case ServerCalls::Arg::Text:
        return value.isString();
    case ServerCalls::Arg::Number:
        return value.isNumber();
    }
    return false;
}
} // namespace

ServerCalls::ServerCalls(std::function<bool()> isIdle)
    : m_isIdle(std::move(isIdle)) {}

void ServerCalls::add(const QString& name, QList<Arg> arguments, WhileIdle whileIdle,
                      Handler handler) {
    m_entries.insert(name, Entry{std::move(arguments), whileIdle, std::move(handler)});
    m_client.on(name, [this, name](const QList<rtmp::AmfValue>& values) { invoke(name, values); });
}

bool ServerCalls::dropsWhileIdle(const QString& name) const {
    const auto entry = m_entries.constFind(name);
    return entry != m_entries.cend() && entry->whileIdle == WhileIdle::Drop;
}

bool ServerCalls::invoke(const QString& name, const QList<rtmp::AmfValue>& arguments) const {
    const auto entry = m_entries.constFind(name);
    if (entry == m_entries.cend()) {
        qCInfo(lcServerCalls) << "unknown server call" << name << "ignored";
        return false;
    }
    if (arguments.size() < entry->arguments.size()) {
        qCWarning(lcServerCalls) << "server call" << name << "ignored: needs"
                                 << entry->arguments.size() << "arguments, got" << arguments.size();
        return false;
    }
    for (qsizetype i = 0; i < entry->arguments.size(); ++i) {
        if (!matches(entry->arguments[i], arguments[i])) {
            qCWarning(lcServerCalls)
                << "server call" << name << "ignored: argument" << i << "has the wrong type";
            return false;
        }
    }
    // The message is lost, not queued: the user was not there to see it.
    if (entry->whileIdle == WhileIdle::Drop && m_isIdle && m_isIdle()) {
        qCDebug(lcServerCalls) << "server call" << name << "dropped in the background";
        return false;
    }
    entry->handler(arguments);
    return true;
}
