#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// Test fixture: a tiny HTTP host on loopback that answers each path as the
// test scripts it and records every request that arrives (method, path,
// content type, body). It stands in for the web host's sign-in endpoints
// where a test must see what the app sent or hold an answer back; answers
// alone are scripted on the real dev web host (DevStack::control).
//
//     ScriptedWebHost host;
//     QVERIFY(host.listen());
//     host.script("login.php", {200, "login=1"});
//     host.hold("country.php");            // no answer until release()
class ScriptedWebHost : public QObject {
    Q_OBJECT

public:
    struct Answer {
        int status = 200;
        QByteArray body;
    };
    struct Request {
        QByteArray method;
        QString path; // without the leading slash
        QByteArray query;
        QByteArray contentType;
        QByteArray body;
    };

    explicit ScriptedWebHost(QObject* parent = nullptr);
    ~ScriptedWebHost() override;

    bool listen();
    QUrl url() const; // http://127.0.0.1:PORT/

    // Paths not scripted answer 404.
    void script(const QString& path, const Answer& answer);
    void hold(const QString& path);
    // Answers every request held on the path so far.
    void release(const QString& path, const Answer& answer);

    QList<Request> requests;

signals:
    void received(const ScriptedWebHost::Request& request);

private:
    void readFrom(QTcpSocket* socket);
    static void respond(QTcpSocket* socket, const Answer& answer);

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    QHash<QString, bool> m_held;
    QHash<QString, QList<QPointer<QTcpSocket>>> m_waiting;
};
