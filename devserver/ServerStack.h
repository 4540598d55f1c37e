#pragma once

#include "DevStackOptions.h"
#include "StackAddresses.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class DevBots;
class MediaServer;
class MessagingServer;
class WebHost;

// Starts the servers of the dev stack in order — web host, messaging
// server, media server — and reports once all of them listen.
class ServerStack : public QObject {
    Q_OBJECT

public:
    explicit ServerStack(const DevStackOptions& options, QObject* parent = nullptr);
    ~ServerStack() override;

    void start();
    void stop();
    QString dataDir() const { return m_dataDir; }

signals:
    void ready(const StackAddresses& addresses);
    // Start-up failed, or a server died after start-up.
    void failed(const QString& reason);

private:
    bool prepareDataDir();
    // Accounts and country lookup of the web host; false after emitting failed.
    bool installAccountEndpoints();
    // Top users, the map and its tiles, the bots' pictures; false after
    // emitting failed.
    bool installDiscoveryEndpoints();
    std::optional<quint16> startMessagingServer();
    void finishStart();

    DevStackOptions m_options;
    std::unique_ptr<QTemporaryDir> m_tempDataDir;
    QString m_dataDir;
    StackAddresses m_addresses;
    WebHost* m_webHost = nullptr;
    MediaServer* m_mediaServer = nullptr;
    MessagingServer* m_messagingServer = nullptr;
    DevBots* m_bots = nullptr;
};
