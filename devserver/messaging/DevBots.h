#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// Simulated users for the dev stack: each one is a real RTMP client of the
// messaging server, placed in one of the listed rooms, that says something
// now and then. Some are account users, some guests; once a media server is
// given, the first of each camera profile broadcasts a test picture under
// its name and tells the room with updateStatus.
class DevBots : public QObject {
    Q_OBJECT

public:
    // Who bot number index (from 0) is, wherever the stack shows it: in the
    // rooms, on the map (a city of its country) and in the top users lists.
    struct Identity {
        QString name;
        QString gender;
        int likes = 0;
        QString deviceId;
        double latitude = 0;
        double longitude = 0;
    };
    static Identity identity(int index);

    // chatEveryMs: the mean time between two lines of one bot.
    DevBots(quint16 messagingPort, int count, int chatEveryMs = 30000, QObject* parent = nullptr);
    ~DevBots() override;

    void start();
    // mediaApp: "rtmp://127.0.0.1:PORT/live". Without one no bot is on camera.
    void setMediaServer(const QString& mediaApp);
    // The names of the bots that broadcast once a media server is given.
    QStringList broadcasters() const;

private:
    class Bot;
    QList<Bot*> m_bots;
};
