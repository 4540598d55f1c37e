#pragma once

#include "RtmpServer.h"
#include "ServerConnection.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

// Our server role on a free loopback port for one test: it accepts every
// connect unless `onConnect` is set otherwise, and remembers the
// connections and the calls they make.
//
//     RecordingRtmpServer server;
//     server.onConnect = [](rtmp::ServerConnection* c) { c->reject("full"); };
//     client.connect(server.url("chat/lobby"));
struct RecordingRtmpServer {
    struct Call {
        QString name;
        QList<rtmp::AmfValue> arguments;
    };

    rtmp::RtmpServer server;
    QList<QPointer<rtmp::ServerConnection>> connections;
    QList<Call> calls;
    std::function<void(rtmp::ServerConnection*)> onConnect = [](rtmp::ServerConnection* c) {
        c->accept();
    };

    RecordingRtmpServer() {
        if (!server.listen(QHostAddress::LocalHost, 0)) {
            qFatal("cannot listen: %s", qPrintable(server.errorString()));
        }
        QObject::connect(
            &server, &rtmp::RtmpServer::connectRequested, [this](rtmp::ServerConnection* c) {
                connections.append(c);
                QObject::connect(c, &rtmp::ServerConnection::callReceived,
                                 [this](const QString& name, const QList<rtmp::AmfValue>& args) {
                                     calls.append({name, args});
                                 });
                onConnect(c);
            });
    }
    RecordingRtmpServer(const RecordingRtmpServer&) = delete;
    RecordingRtmpServer& operator=(const RecordingRtmpServer&) = delete;

    // rtmp://127.0.0.1:PORT/APP
    QString url(const QString& app) const {
        return QStringLiteral("rtmp://127.0.0.1:%1/%2").arg(server.serverPort()).arg(app);
    }
};
