/*
 * Runs nginx as a child process on a generated RTMP configuration and reports when it accepts
 * connections or dies. start() finds the binary and the module, then launch() picks a port, writes
 * the configuration, starts the process and arms a timer. probe() tries to connect until one
 * attempt succeeds, which sets m_running. onFinished() reads m_running to tell a failed start,
 * which may lead to another launch(), from a later death, and m_stopping to keep quiet about an
 * exit that stop() asked for. Moving from step to step needs a running event loop.
 */
#include "MediaServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <csignal>
#include <sys/prctl.h>

namespace {
constexpr int startTimeoutMs = 15000;
constexpr int probeIntervalMs = 50;
constexpr int stopTimeoutMs = 5000;
// With an ephemeral port another process may take the port between our
// choice and nginx's bind; a few fresh choices make that harmless.
constexpr int ephemeralAttempts = 3;

QString findNginx() {
    QString path = QStandardPaths::findExecutable("nginx");
    // An ordinary user's PATH often lacks the system binary folders, where nginx is commonly
    // installed.
    if (path.isEmpty())
        path = QStandardPaths::findExecutable("nginx", {"/usr/sbin", "/usr/local/sbin", "/sbin"});
    return path;
}

QString findRtmpModule() {
    const QStringList candidates = {
        "/usr/lib/nginx/modules/ngx_rtmp_module.so",
        "/usr/share/nginx/modules/ngx_rtmp_module.so",
        "/usr/lib64/nginx/modules/ngx_rtmp_module.so",
    };
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

// Binding to port 0 lets the kernel choose. The socket closes on return, so nginx can bind the
// port, but nothing reserves it meanwhile. 0 means that no port could be had.
quint16 freeLoopbackPort() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

// nginx's quoted strings take backslash escapes.
QString quoted(QString text) {
    // Backslashes go first: the other way round, the backslash added before a quote would itself
    // be doubled. For example, a"b becomes "a\"b".
    text.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + text + '"';
}
} // namespace

MediaServer::MediaServer(QObject* parent)
    : QObject(parent) {
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // nginx must not outlive the stack, even when the stack is killed.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    connect(&m_process, &QProcess::readyRead, this, [this] {
        // A line that has arrived only in part stays buffered until its newline comes.
        while (m_process.canReadLine())
            qInfo().noquote() << "nginx:" << m_process.readLine().trimmed();
    });
    connect(&m_process, &QProcess::finished, this, &MediaServer::onFinished);
    m_probeTimer.setInterval(probeIntervalMs);
    // Single shot, so the next probe is armed only once the current one has failed, and a slow
    // attempt is not cut short by the interval.
    m_probeTimer.setSingleShot(true);
    connect(&m_probeTimer, &QTimer::timeout, this, &MediaServer::probe);
}

MediaServer::~MediaServer() {
    stop();
}

void MediaServer::start(quint16 port) {
    m_nginx = findNginx();
    m_module = findRtmpModule();
    if (m_nginx.isEmpty()) {
        emit failed("nginx not found (install nginx: scripts/setup)");
        return;
    }
    if (m_module.isEmpty()) {
        emit failed("ngx_rtmp_module.so not found (install libnginx-mod-rtmp: scripts/setup)");
        return;
    }
    if (!m_dir.isValid()) {
        emit failed("cannot create a temporary folder for nginx: " + m_dir.errorString());
        return;
    }
    m_requestedPort = port;
    // For port 0, launch() counts this down 3, 2, 1, 0, so there are at most three tries. A fixed
    // port gets one, because trying the same port again would meet the same conflict.
    m_attemptsLeft = port == 0 ? ephemeralAttempts : 1;
    launch();
}

void MediaServer::launch() {
    --m_attemptsLeft;
    m_port = m_requestedPort ? m_requestedPort : freeLoopbackPort();
    if (m_port == 0) {
        emit failed("no free loopback port for nginx");
        return;
    }
    QString configPath;
    const QString error = writeConfig(&configPath);
    if (!error.isEmpty()) {
        emit failed(error);
        return;
    }
    // onFinished() searches this log for a bind conflict, so a log left by the previous attempt
    // would be mistaken for this one's.
    QFile::remove(errorLogPath());
    // -e names the log nginx uses before it has read the configuration, so the earliest errors
    // land in the same file.
    m_process.start(m_nginx, {"-c", configPath, "-p", m_dir.path() + '/', "-e", errorLogPath()});
    m_deadline.setRemainingTime(startTimeoutMs);
    m_probeTimer.start();
}

QString MediaServer::writeConfig(QString* configPath) const {
    *configPath = m_dir.filePath("nginx.conf");
    QFile file(*configPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return "cannot write " + *configPath + ": " + file.errorString();
    // With "daemon off" nginx stays the direct child; otherwise the started process would exit at
    // once and look finished to QProcess. "master_process off" keeps it to one process, which
    // receives the signals itself.
    const QString config =
        QStringLiteral(R"(load_module %1;
daemon off;
master_process off;
worker_processes 1;
error_log %2 info;
pid %3;
events {
    worker_connections 256;
}
rtmp {
    server {
        listen 127.0.0.1:%4;
        application live {
            live on;
            publish_notify on;
        }
    }
}
)")
            .arg(quoted(m_module), quoted(errorLogPath()), quoted(m_dir.filePath("nginx.pid")))
            .arg(m_port);
    file.write(config.toUtf8());
    return {};
}

void MediaServer::probe() {
    if (m_running || m_process.state() == QProcess::NotRunning)
        return;
    if (m_deadline.hasExpired()) {
        const QString log = errorLogTail();
        stop();
        emit failed(QStringLiteral("nginx did not listen on 127.0.0.1:%1 within %2 s\n%3")
                        .arg(m_port)
                        .arg(startTimeoutMs / 1000)
                        .arg(log));
        return;
    }
    // Deleting the earlier socket also drops its signal connections, so only the current attempt
    // can report.
    delete m_probeSocket;
    m_probeSocket = new QTcpSocket(this);
    connect(m_probeSocket, &QTcpSocket::connected, this, [this] {
        // The connection was only a test and carries no data.
        m_probeSocket->abort();
        m_running = true;
        qInfo().noquote() << "media server: nginx listening on 127.0.0.1:" + QString::number(m_port)
                          << "(log" << errorLogPath() + ")";
        emit started(m_port);
    });
    // A refused connection usually means nginx is not listening yet, so each error re-arms the
    // timer until m_deadline expires.
    connect(m_probeSocket, &QTcpSocket::errorOccurred, &m_probeTimer, qOverload<>(&QTimer::start));
    m_probeSocket->connectToHost(QHostAddress::LocalHost, m_port);
}

void MediaServer::onFinished(int exitCode, QProcess::ExitStatus status) {
    m_probeTimer.stop();
    if (m_stopping)
        return;
    const bool wasRunning = m_running;
    m_running = false;
    const QString log = errorLogTail();
    // Only a bind conflict during startup is worth another try, and launch() then picks a fresh
    // port. Other errors would come back the same.
    if (!wasRunning && m_attemptsLeft > 0 && log.contains("Address already in use")) {
        launch();
        return;
    }
    const QString how = status == QProcess::CrashExit
                            ? QStringLiteral("crashed")
                            : QStringLiteral("exited with code %1").arg(exitCode);
    emit failed(QStringLiteral("nginx %1 %2\n%3")
                    .arg(wasRunning ? "stopped unexpectedly:" : "could not start:", how, log));
}

void MediaServer::stop() {
    m_probeTimer.stop();
    delete m_probeSocket;
    m_probeSocket = nullptr;
    if (m_process.state() == QProcess::NotRunning)
        return;
    // onFinished() runs inside waitForFinished() below, so the flag must be set before the process
    // is told to end.
    m_stopping = true;
    m_process.terminate();
    if (!m_process.waitForFinished(stopTimeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(stopTimeoutMs);
    }
    m_running = false;
    m_stopping = false;
}

QString MediaServer::errorLogPath() const {
    return m_dir.filePath("error.log");
}

QString MediaServer::errorLogTail() const {
    QFile file(errorLogPath());
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(no nginx error log)");
    const QByteArray log = file.readAll();
    return QString::fromUtf8(log.right(2000));
}
