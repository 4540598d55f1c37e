#pragma once

#include "ChatWire.h"
#include "messaging/ChatClient.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <algorithm>

// A well-behaved user who keeps chatting while an attack runs: says a
// numbered line at a steady pace and notes how long each takes to come
// back from the server.
class ChatProbe {
public:
    bool enter(const QString& roomUrl, const QString& name) {
        if (!client.enter(roomUrl, connectRecord(name, "probe-" + name.mid(1))))
            return false;
        client.handlers.on(wire::toClient::onChatMSG,
                           [this](const QList<rtmp::AmfValue>& arguments) {
                               const QString line = arguments.value(0).toString();
                               m_heard.insert(line);
                               const auto sent = m_sent.find(line);
                               if (sent == m_sent.end())
                                   return;
                               m_worstMs = std::max(m_worstMs, m_clock.elapsed() - *sent);
                               m_sent.erase(sent);
                               ++m_answered;
                           });
        QObject::connect(&m_timer, &QTimer::timeout, [this] { say(); });
        m_clock.start();
        m_timer.start(100);
        return true;
    }
    // Says the next line now; returns it, to wait for with heard().
    QString say() {
        const QString line = QStringLiteral("probe %1").arg(m_count++);
        m_sent.insert(line, m_clock.elapsed());
        client.connection.call(wire::toServer::onChatMSG, {line, 0.0});
        return line;
    }
    bool heard(const QString& line) const { return m_heard.contains(line); }
    // Says a last line, so that even a short attack has one, stops talking
    // and waits for the lines still on their way.
    bool finish(int timeoutMs = 10000) {
        m_timer.stop();
        say();
        return QTest::qWaitFor([this] { return m_sent.isEmpty(); }, timeoutMs);
    }
    bool isConnected() const { return client.connection.isConnected(); }
    int said() const { return m_count; }
    int answered() const { return m_answered; }
    qint64 worstMs() const { return m_worstMs; }

    ChatClient client;

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    QHash<QString, qint64> m_sent;
    QSet<QString> m_heard;
    int m_count = 0;
    int m_answered = 0;
    qint64 m_worstMs = 0;
};
