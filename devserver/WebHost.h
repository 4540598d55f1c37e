#pragma once

#include "ChatConfig.h"
#include "ControlState.h"
#include "RequestGuard.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QString>

#include <functional>
#include <optional>

class QTcpServer;

// The dev web host: the configuration documents the client fetches at
// start-up, the handlers other classes add (AccountEndpoints,
// CountryEndpoint), plus two loopback-only endpoints for tests: POST /_control
// changes how a path answers (see ControlState) and GET /_stats counts the
// requests per path. Every connection is held to RequestLimits.
class WebHost : public QAbstractHttpServer {
    Q_OBJECT

public:
    explicit WebHost(const QString& sentinel, QObject* parent = nullptr);

    // Listens on 127.0.0.1:port (0: any free port). Returns an error message, empty on success.
    QString start(quint16 port, const RequestLimits& limits = {});
    quint16 port() const;

    // chat02.xml is answered with 503 until the stack knows all its addresses.
    void setChatConfig(const ChatConfig& config);

    // Another server of the stack takes the /_control fields named by keys;
    // apply returns an error message, empty on success.
    using ControlExtension = std::function<QString(const ControlState::Fields&)>;
    void setControlExtension(const QStringList& keys, ControlExtension apply);

    using Status = QHttpServerResponder::StatusCode;
    using Method = QHttpServerRequest::Method;
    struct Reply {
        Status status = Status::Ok;
        QByteArray contentType = "text/plain";
        QByteArray body;
    };
    using Handler = std::function<Reply(const QHttpServerRequest&)>;
    // Answers path with handler for one method, 405 for the others. A path
    // that ends in "/" names a folder: the handler answers every path in it
    // that has no handler of its own. The
    // content type is given here so that a replaced body (see ControlState)
    // keeps it without running the handler and its side effects.
    void addHandler(const QString& path, Method method, const QByteArray& contentType,
                    Handler handler);
    // The same for a handler that answers later, on the host's thread, by
    // calling answer once; the event loop serves others meanwhile. An answer
    // for a client that has gone is dropped.
    using Answer = std::function<void(const Reply&)>;
    using AsyncHandler = std::function<void(const QHttpServerRequest&, Answer answer)>;
    void addAsyncHandler(const QString& path, Method method, const QByteArray& contentType,
                         AsyncHandler handler);
    // The path answers 404 again. Handlers may add and remove routes.
    void removeHandler(const QString& path);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    using Document = std::function<Reply()>;
    struct Route {
        Method method;
        QByteArray contentType;
        AsyncHandler handler;
    };

    Reply control(const QHttpServerRequest& request);
    Reply stats() const;
    void serve(const QHttpServerRequest& request, QTcpSocket* socket, const QString& path);
    Reply document(const QHttpServerRequest& request, const QString& path);
    void respond(const QHttpServerRequest& request, QTcpSocket* socket, const Reply& reply);

    QTcpServer* m_listener = nullptr;
    QHash<QString, Document> m_documents;
    QHash<QString, Route> m_routes;
    std::optional<ChatConfig> m_chatConfig;
    ControlState m_control;
    QStringList m_extensionKeys;
    ControlExtension m_extension;
};
