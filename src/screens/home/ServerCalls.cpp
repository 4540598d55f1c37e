#include "ServerCalls.h"

#include "ChatWire.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcServerCalls, "brizzolan.home.calls")

using Arg = ServerCalls::Arg;
using WhileIdle = ServerCalls::WhileIdle;
namespace toClient = wire::toClient;

namespace {
bool matches(Arg expected, const rtmp::AmfValue& value) {
    switch (expected) {
    case Arg::Text:
        return value.isString();
    case Arg::Number:
        return value.isNumber();
    case Arg::Colour:
        return ServerCalls::colour(value).has_value();
    }
    return false;
}
// The value of up to eight decimal digits, the form colours are usually
// sent in: every chat line has one, and reading it as a double costs more
// than the rest of the line's checks.
std::optional<quint32> shortDecimal(QStringView text) {
    if (text.isEmpty() || text.size() > 8) {
        return std::nullopt;
    }
    quint32 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}
} // namespace

const QList<ServerCalls::Call>& ServerCalls::table() {
    // setRoomNameAndID's room identifier is not read, so a server that
    // leaves it out or sends a number is understood as well.
    static const QList<Call> calls = {
        {toClient::setRoomNameAndID, {Arg::Text}, WhileIdle::Run},
        {toClient::currentRoomUsers, {Arg::Number}, WhileIdle::Run},
        {toClient::onChatMSG,
         {Arg::Text, Arg::Text, Arg::Colour, Arg::Text, Arg::Text},
         WhileIdle::Drop},
        {toClient::onPVChatMSG, {Arg::Text, Arg::Text, Arg::Text, Arg::Text}, WhileIdle::Drop},
        {toClient::serverMSG, {Arg::Text}, WhileIdle::Drop},
        {toClient::receiveAdminMessage, {Arg::Text}, WhileIdle::Run},
        {toClient::ignoredMe, {Arg::Text}, WhileIdle::Drop},
        // Counted in the background as well; only its toast waits.
        {toClient::likeMe, {Arg::Text}, WhileIdle::Run},
        {toClient::flagMe, {Arg::Text}, WhileIdle::Run},
        {toClient::rec2PV, {Arg::Text, Arg::Text, Arg::Text}, WhileIdle::Drop},
        {toClient::callAccepted, {Arg::Text}, WhileIdle::Run},
        {toClient::rejectedPV, {Arg::Text}, WhileIdle::Run},
        {toClient::serverMsg9, {Arg::Text}, WhileIdle::Drop},
        {toClient::roomDeleted, {}, WhileIdle::Run},
        // The connection's own end reports a close; the call alone is none.
        {toClient::close, {}, WhileIdle::Run},
    };
    return calls;
}

std::optional<quint32> ServerCalls::colour(const rtmp::AmfValue& value) {
    double number = -1;
    if (value.isNumber()) {
        number = value.toNumber(-1);
    } else if (value.isString()) {
        const QStringView text = value.toStringView().trimmed();
        if (const auto digits = shortDecimal(text)) {
            number = *digits;
        } else {
            bool ok = false;
            number = text.toDouble(&ok);
            if (!ok) {
                return std::nullopt;
            }
        }
    }
    if (!(number >= 0 && number <= 0xFFFFFF)) {
        return std::nullopt;
    }
    return quint32(number);
}

ServerCalls::ServerCalls(std::function<bool()> isIdle)
    : m_isIdle(std::move(isIdle)) {
    for (const Call& call : table()) {
        m_entries.insert(call.name, Entry{call, {}});
        // The table outlives us; a name held by reference keeps the handler
        // small enough for std::function to hold without an allocation.
        m_client.on(call.name, [this, &name = call.name](const QList<rtmp::AmfValue>& values) {
            invoke(name, values);
        });
    }
}

bool ServerCalls::on(const QString& name, Handler handler) {
    const auto entry = m_entries.find(name);
    if (entry == m_entries.end()) {
        qCWarning(lcServerCalls) << "no server call" << name << "to handle";
        return false;
    }
    entry->handler = std::move(handler);
    return true;
}

bool ServerCalls::invoke(const QString& name, const QList<rtmp::AmfValue>& arguments) const {
    const auto entry = m_entries.constFind(name);
    if (entry == m_entries.cend()) {
        qCInfo(lcServerCalls) << "unknown server call" << name << "ignored";
        return false;
    }
    const Call& call = entry->call;
    if (arguments.size() < call.arguments.size()) {
        qCWarning(lcServerCalls) << "server call" << name << "ignored: needs"
                                 << call.arguments.size() << "arguments, got" << arguments.size();
        return false;
    }
    for (qsizetype i = 0; i < call.arguments.size(); ++i) {
        if (!matches(call.arguments[i], arguments[i])) {
            qCWarning(lcServerCalls)
                << "server call" << name << "ignored: argument" << i << "has the wrong type";
            return false;
        }
    }
    // The message is lost, not queued: the user was not there to see it.
    if (call.whileIdle == WhileIdle::Drop && m_isIdle && m_isIdle()) {
        qCDebug(lcServerCalls) << "server call" << name << "dropped in the background";
        return false;
    }
    if (entry->handler) {
        entry->handler(arguments);
    } else {
        qCDebug(lcServerCalls) << "server call" << name << "accepted; nothing handles it here";
    }
    return true;
}
