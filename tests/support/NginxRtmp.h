#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// Runs nginx with the RTMP module on a free loopback port for one test, with
// a generated configuration in a temporary folder: one live application,
// "live", with publish notifications on. Stopped when the object goes.
class NginxRtmp {
public:
    static constexpr const char* modulePath = "/usr/lib/nginx/modules/ngx_rtmp_module.so";

    NginxRtmp() = default;
    ~NginxRtmp();
    NginxRtmp(const NginxRtmp&) = delete;
    NginxRtmp& operator=(const NginxRtmp&) = delete;

    // Why nginx cannot run here, or empty when it can.
    static QString unavailableReason();
    // Starts nginx and waits until it accepts connections.
    bool start(QString* error = nullptr);
    void stop();

    quint16 port() const { return m_port; }
    QString url(const QString& path) const;
    // nginx's error log, for failure messages.
    QString log() const;

private:
    bool startOnce(QString* error);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
};
