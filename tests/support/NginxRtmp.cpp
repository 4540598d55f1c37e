/*
 * Runs nginx as a child process for a test and ends it again. start() makes up to three attempts,
 * and each one takes a new port and temporary folder, writes the configuration there, launches
 * nginx and polls the port until a connection succeeds. The folder and port of the latest attempt
 * stay in the members, where url() and log() read them.
 */
#include "NginxRtmp.h"

#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {
// Port 0 lets the system choose a free port. The probe closes on return, so the number is free
// only at that moment; 0 as the result means that listening failed.
quint16 freeLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
        return 0;
    }
    return probe.serverPort();
}

// %1 is the module path, %2 the temporary folder and %3 the port. With the daemon and the master
// process off, nginx stays the one process that QProcess started, so stop() reaches it.
const char* configTemplate = R"(load_module %1;
daemon off;
master_process off;
pid %2/nginx.pid;
error_log %2/error.log info;
events { worker_connections 64; }
rtmp {
    server {
        listen 127.0.0.1:%3;
        chunk_size 4096;
        application live {
            live on;
            publish_notify on;
            wait_key on;
        }
    }
}
)";
} // namespace

NginxRtmp::~NginxRtmp() {
    stop();
}

QString NginxRtmp::unavailableReason() {
    if (QStandardPaths::findExecutable("nginx", {"/usr/sbin", "/usr/bin"}).isEmpty()) {
        return QStringLiteral("nginx is not installed");
    }
    if (!QFile::exists(modulePath)) {
        return QStringLiteral("the nginx RTMP module is not installed");
    }
    return {};
}

QString NginxRtmp::url(const QString& path) const {
    return QStringLiteral("rtmp://127.0.0.1:%1/%2").arg(m_port).arg(path);
}

QString NginxRtmp::log() const {
    // There is no folder before the first start. stop() leaves the folder in place, so the log can
    // still be read after nginx has ended.
    if (!m_dir) {
        return {};
    }
    QFile file(m_dir->filePath("error.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool NginxRtmp::start(QString* error) {
    // Another process may take the port between our probe and nginx's bind.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (startOnce(error)) {
            return true;
        }
        // Ends the failed attempt's process before the next attempt replaces its folder and port.
        stop();
    }
    return false;
}

bool NginxRtmp::startOnce(QString* error) {
    const QString nginx = QStandardPaths::findExecutable("nginx", {"/usr/sbin", "/usr/bin"});
    m_dir = std::make_unique<QTemporaryDir>();
    m_port = freeLoopbackPort();
    if (nginx.isEmpty() || !m_dir->isValid() || m_port == 0) {
        if (error) {
            *error = QStringLiteral("cannot prepare nginx");
        }
        return false;
    }
    QFile config(m_dir->filePath("nginx.conf"));
    if (!config.open(QIODevice::WriteOnly)) {
        return false;
    }
    config.write(
        QString::fromLatin1(configTemplate).arg(modulePath, m_dir->path()).arg(m_port).toUtf8());
    config.close();

    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(
        nginx, {"-p", m_dir->path(), "-e", m_dir->filePath("error.log"), "-c", config.fileName()});
    if (!m_process->waitForStarted(5000)) {
        if (error) {
            *error = QStringLiteral("nginx did not start: %1").arg(m_process->errorString());
        }
        return false;
    }
    // Started does not yet mean listening. At worst this takes 100 rounds of a 100 ms connect and
    // a 50 ms pause, about 15 seconds.
    for (int i = 0; i < 100; ++i) {
        if (m_process->state() != QProcess::Running) {
            break;
        }
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (socket.waitForConnected(100)) {
            return true;
        }
        QThread::msleep(50);
    }
    if (error) {
        *error = QStringLiteral("nginx is not listening: %1 %2")
                     .arg(QString::fromUtf8(m_process->readAll()), log());
    }
    return false;
}

void NginxRtmp::stop() {
    // Asks nginx to end, and kills it if it is still there after 3 seconds. Calling this without a
    // process does nothing, so the destructor may follow an earlier stop().
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
    m_process.reset();
}
