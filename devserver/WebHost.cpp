/*
 * Serves fixed documents and registered handlers on loopback, with control and statistics paths
 * beside them. Each other request is first counted and then checked for a behaviour set through
 * the control path, which may drop, fail or replace it; otherwise it goes to the route table and
 * last to the documents. Handlers answer through a callback, at once or later, so the socket is
 * checked again when the answer comes.
 */
#include "WebHost.h"

#include "GuardedListener.h"
#include "HttpAnswer.h"
#include "WordLists.h"

#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpSocket>

namespace {
// Handlers' requests are logged without their query: a form sent the wrong
// way (GET login.php?user_password=...) must not put a password in the log.
QString describe(const QHttpServerRequest& request, bool withQuery) {
    const QByteArray method = request.method() == QHttpServerRequest::Method::Post  ? "POST"
                              : request.method() == QHttpServerRequest::Method::Get ? "GET"
                                                                                    : "other";
    return QStringLiteral("%1 %2").arg(
        QString::fromLatin1(method),
        request.url().toString(QUrl::RemoveScheme | QUrl::RemoveAuthority |
                               (withQuery ? QUrl::None : QUrl::RemoveQuery)));
}
// HTTP/1.1 keeps a connection open unless the client says "close".
bool asksToClose(const QHttpServerRequest& request) {
    return request.value("connection").trimmed().compare("close", Qt::CaseInsensitive) == 0;
}

// disconnectFromHost() sends what is still buffered before it closes, so the reply arrives whole.
void answer(QTcpSocket& client, const WebHost::Reply& reply, bool closing) {
    HttpAnswer::write(client, int(reply.status), reply.contentType, reply.body, closing);
    if (closing)
        client.disconnectFromHost();
}
} // namespace

WebHost::WebHost(const QString& sentinel, QObject* parent)
    : QAbstractHttpServer(parent) {
    const QByteArray probe = sentinel.toUtf8();
    m_documents.insert("check.txt", [probe] { return Reply{Status::Ok, "text/plain", probe}; });
    // The configuration is looked up at each request because it arrives only after the host has
    // started; until then the client gets 503.
    m_documents.insert("chat02.xml", [this] {
        if (!m_chatConfig)
            return Reply{Status::ServiceUnavailable, "text/plain", "starting"};
        return Reply{Status::Ok, "text/xml", m_chatConfig->toXml()};
    });
    m_documents.insert("badwords.txt", [] {
        return Reply{Status::Ok, "text/plain", WordLists::badWords()};
    });
    m_documents.insert("isocodes.txt", [] {
        return Reply{Status::Ok, "text/plain", WordLists::isoCodes()};
    });
}

QString WebHost::start(quint16 port, const RequestLimits& limits) {
    auto* listener = new GuardedListener(limits, this, this);
    // A burst of connections waits in the system's queue instead of being
    // left half-open there while the host is busy.
    listener->setListenBacklogSize(1024);
    if (!listener->listen(QHostAddress::LocalHost, port)) {
        // The message has to be taken before the listener is deleted.
        const QString error = listener->errorString();
        delete listener;
        return QStringLiteral("web host cannot listen on 127.0.0.1:%1: %2").arg(port).arg(error);
    }
    bind(listener);
    // Set only once listening has succeeded; port() returns 0 while it is null.
    m_listener = listener;
    return {};
}

quint16 WebHost::port() const {
    return m_listener ? m_listener->serverPort() : 0;
}

void WebHost::setChatConfig(const ChatConfig& config) {
    m_chatConfig = config;
}

void WebHost::addHandler(const QString& path, Method method, const QByteArray& contentType,
                         Handler handler) {
    // Wrapped as an asynchronous handler that answers before it returns, so serve() deals with one
    // kind only.
    addAsyncHandler(
        path, method, contentType,
        [handler = std::move(handler)](const QHttpServerRequest& request, const Answer& answer) {
            answer(handler(request));
        });
}

void WebHost::addAsyncHandler(const QString& path, Method method, const QByteArray& contentType,
                              AsyncHandler handler) {
    // Stored under the normalised path, the form handleRequest() looks up. A second handler for
    // the same path replaces the first. A path such as "tiles/" takes everything below it that has
    // no exact route.
    m_routes.insert(ControlState::normalisedPath(path), {method, contentType, std::move(handler)});
}

void WebHost::removeHandler(const QString& path) {
    m_routes.remove(ControlState::normalisedPath(path));
}

// The keys and the function belong together: control() calls the function only for fields whose
// key is listed here.
void WebHost::setControlExtension(const QStringList& keys, ControlExtension apply) {
    m_extensionKeys = keys;
    m_extension = std::move(apply);
}

// Returning true tells the base class that the request is taken, even if its answer comes later;
// false would lead to missingHandler().
bool WebHost::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    const QString path = ControlState::normalisedPath(request.url().path());
    // The control and statistics paths come before the counting and the behaviours, so they stay
    // reachable whatever is set and do not alter the counts.
    if (path == QLatin1String("_control")) {
        respond(request, socket, control(request));
        return true;
    }
    if (path == QLatin1String("_stats")) {
        respond(request, socket, stats());
        return true;
    }

    // Counted before the behaviour is chosen, so dropped and failed requests are in the statistics
    // too.
    m_control.countRequest(path);
    const ControlState::Behaviour behaviour = m_control.behaviour(path);
    switch (behaviour.action) {
    case ControlState::Action::Drop:
        qInfo().noquote() << describe(request, !m_routes.contains(path)) << "-> dropped";
        // abort() closes the connection at once, without a reply and without sending buffered
        // data.
        socket->abort();
        return true;
    case ControlState::Action::Fail:
        respond(request, socket, {Status::InternalServerError, "text/plain", "failing on request"});
        return true;
    case ControlState::Action::Replace: {
        // Only the content type is taken from here; a route's handler is not run, so a replaced
        // request has none of its effects.
        const auto route = m_routes.constFind(path);
        Reply reply = route == m_routes.cend() ? document(request, path)
                                               : Reply{Status::Ok, route->contentType, {}};
        // document() may have returned an error, such as 503 for chat02.xml during start-up; a
        // replacement is sent as 200 all the same.
        reply.status = Status::Ok;
        reply.body = behaviour.body;
        respond(request, socket, reply);
        return true;
    }
    case ControlState::Action::Serve:
        break;
    }
    serve(request, socket, path);
    return true;
}

void WebHost::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    respond(request, socket, {Status::NotFound, "text/plain", "not found"});
}

WebHost::Reply WebHost::control(const QHttpServerRequest& request) {
    // The server only listens on loopback; this keeps it so if that ever changes.
    if (!request.remoteAddress().isLoopback())
        return {Status::Forbidden, "text/plain", "loopback only"};
    if (request.method() != QHttpServerRequest::Method::Post)
        return {Status::MethodNotAllowed, "text/plain", "POST a form"};
    // The two kinds of field are each checked whole, but one kind may take
    // effect while the other is refused.
    ControlState::Fields own;
    ControlState::Fields extension;
    // Without an extension the key list is empty, so every field counts as the host's own and the
    // function is not called.
    for (const auto& field : ControlState::parseForm(request.body()))
        (m_extensionKeys.contains(field.first) ? extension : own).append(field);
    QString error;
    if (!extension.isEmpty())
        error = m_extension(extension);
    // The extension goes first, and if it refuses, the host's own fields are not applied. If it
    // succeeds and the own fields are refused, the reply is 400 but the extension's change stays.
    // A form with extension fields alone skips this step, while an empty form is still passed on
    // for m_control to judge.
    if (error.isEmpty() && (!own.isEmpty() || extension.isEmpty()))
        error = m_control.apply(own);
    if (!error.isEmpty())
        return {Status::BadRequest, "text/plain", error.toUtf8()};
    return {Status::Ok, "text/plain", "ok"};
}

WebHost::Reply WebHost::stats() const {
    return {Status::Ok, "application/json",
            QJsonDocument(m_control.stats()).toJson(QJsonDocument::Compact)};
}

void WebHost::serve(const QHttpServerRequest& request, QTcpSocket* socket, const QString& path) {
    auto route = m_routes.constFind(path);
    // An exact route wins. Otherwise the first part of the path is tried as a folder:
    // "tiles/3/4/2.png" becomes "tiles/".
    if (route == m_routes.cend())
        route = m_routes.constFind(path.section(QLatin1Char('/'), 0, 0) + QLatin1Char('/'));
    if (route == m_routes.cend()) {
        respond(request, socket, document(request, path));
        return;
    }
    if (request.method() != route->method) {
        respond(request, socket,
                {Status::MethodNotAllowed, "text/plain",
                 route->method == Method::Post ? "POST only" : "GET only"});
        return;
    }
    // The request object is the server's and is reused; the answer keeps
    // only what it needs. The handler runs from a copy: it may change the
    // table of routes it came from.
    const QString description = describe(request, false);
    const bool closing = asksToClose(request);
    const AsyncHandler handler = route->handler;
    // The callback may run long after this function has returned. The QPointer turns null if the
    // socket is deleted meanwhile, and the state check covers a socket that still exists but has
    // been disconnected.
    handler(request,
            [description, closing, client = QPointer<QTcpSocket>(socket)](const Reply& reply) {
                if (!client || client->state() != QAbstractSocket::ConnectedState) {
                    qInfo().noquote() << description << "->" << int(reply.status)
                                      << "not sent, the client has gone";
                    return;
                }
                qInfo().noquote() << description << "->" << int(reply.status) << reply.body.size()
                                  << "bytes";
                answer(*client, reply, closing);
            });
}

WebHost::Reply WebHost::document(const QHttpServerRequest& request, const QString& path) {
    const auto document = m_documents.constFind(path);
    if (document == m_documents.cend())
        return {Status::NotFound, "text/plain", "not found"};
    // Checked after the lookup, so an unknown path gives 404 for any method and a known one 405
    // for anything but GET.
    if (request.method() != QHttpServerRequest::Method::Get)
        return {Status::MethodNotAllowed, "text/plain", "GET only"};
    // Stored as a function and not as a finished reply, so each request gets the current content.
    return (*document)();
}

void WebHost::respond(const QHttpServerRequest& request, QTcpSocket* socket, const Reply& reply) {
    // The query is logged for documents and unknown paths, but not for a path that has a handler
    // of its own.
    const bool withQuery = !m_routes.contains(ControlState::normalisedPath(request.url().path()));
    qInfo().noquote() << describe(request, withQuery) << "->" << int(reply.status)
                      << reply.body.size() << "bytes";
    answer(*socket, reply, asksToClose(request));
}
