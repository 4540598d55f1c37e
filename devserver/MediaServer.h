#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

class QTcpSocket;

// nginx with the rtmp module as the stack's media server: one "live"
// application on 127.0.0.1, run as a child process with a configuration
// generated into a temporary folder that also holds its error log.
class MediaServer : public QObject {
    Q_OBJECT

public:
    explicit MediaServer(QObject* parent = nullptr);
    ~MediaServer() override;

    // Starts nginx on the port (0: any free port); started() or failed() follows.
    void start(quint16 port);
    void stop();
    quint16 port() const { return m_port; }

signals:
    void started(quint16 port);
    // Before started() when nginx cannot start, after it when nginx dies.
    void failed(const QString& reason);

private:
    void launch();
    void probe();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    QString writeConfig(QString* configPath) const;
    QString errorLogTail() const;
    QString errorLogPath() const;

    QTemporaryDir m_dir;
    QProcess m_process;
    QTimer m_probeTimer;
    QTcpSocket* m_probeSocket = nullptr;
    QDeadlineTimer m_deadline;
    QString m_nginx;
    QString m_module;
    quint16 m_requestedPort = 0;
    quint16 m_port = 0;
    int m_attemptsLeft = 0;
    bool m_running = false;
    bool m_stopping = false;
};
