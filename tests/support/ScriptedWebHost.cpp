/*
 * Serves scripted HTTP answers over loopback. Each socket gathers its bytes until a whole request
 * is in; the request is then recorded and announced, and either answered from the script or parked
 * until release() is called for its path. Every answer closes its connection, so a socket carries
 * one request.
 */
#include "ScriptedWebHost.h"

#include <QTcpSocket>

namespace {
// Requests from the app are a few hundred bytes; anything far larger is a
// broken test.
constexpr qsizetype maxRequestBytes = 1 << 20;
} // namespace

ScriptedWebHost::ScriptedWebHost(QObject* parent)
    : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // A pending socket starts as a child of the server; from here the host owns it until
            // its disconnect deletes it.
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

ScriptedWebHost::~ScriptedWebHost() = default;

bool ScriptedWebHost::listen() {
    return m_server.listen(QHostAddress::LocalHost);
}

QUrl ScriptedWebHost::url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()));
}

void ScriptedWebHost::script(const QString& path, const Answer& answer) {
    // Scripting a path lifts its hold for later requests, but those already waiting still need
    // release().
    m_held.remove(path);
    m_answers.insert(path, answer);
}

void ScriptedWebHost::hold(const QString& path) {
    m_held.insert(path, true);
}

void ScriptedWebHost::release(const QString& path, const Answer& answer) {
    m_held.remove(path);
    // This answer goes only to the sockets waiting now; later requests get the scripted one. A
    // client that gave up meanwhile has left a null pointer.
    for (const QPointer<QTcpSocket>& socket : m_waiting.take(path)) {
        if (socket) {
            respond(socket, answer);
        }
    }
}

void ScriptedWebHost::readFrom(QTcpSocket* socket) {
    // Keep reading until the head and the whole body are in.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    if (buffer.size() > maxRequestBytes) {
        socket->abort();
        return;
    }
    // The bytes so far stay on the socket itself, and each readyRead parses them again from the
    // start.
    socket->setProperty("buffer", buffer);
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        return;
    }
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() < 2) {
        socket->abort();
        return;
    }
    Request request;
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            contentLength = value.toLongLong();
        } else if (name == "content-type") {
            request.contentType = value;
        }
    }
    // The 4 is the blank line's "\r\n\r\n": a head of 60 bytes with a content length of 7 needs 71
    // in all.
    if (buffer.size() < headEnd + 4 + contentLength) {
        return;
    }
    request.method = requestLine.at(0);
    const QByteArray target = requestLine.at(1);
    const qsizetype question = target.indexOf('?');
    // "/login.php?x=1" gives the path "login.php" and the query "x=1".
    request.path = QString::fromUtf8(target.left(question < 0 ? target.size() : question).mid(1));
    request.query = question < 0 ? QByteArray() : target.mid(question + 1);
    request.body = buffer.mid(headEnd + 4, contentLength);
    socket->setProperty("buffer", QByteArray());

    requests.append(request);
    // Announced before the hold and the script are looked up, so a directly connected slot can
    // still change how this request is answered.
    emit received(request);
    if (m_held.value(request.path)) {
        m_waiting[request.path].append(socket);
        return;
    }
    respond(socket, m_answers.value(request.path, {404, "not found"}));
}

void ScriptedWebHost::respond(QTcpSocket* socket, const Answer& answer) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Scripted\r\n";
    head += "Content-Type: text/plain; charset=utf-8\r\n";
    head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head + answer.body);
    // Closes only after the queued answer has been written.
    socket->disconnectFromHost();
}
