#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// Simulated users for the dev stack: each one is a real RTMP client of the
// messaging server, placed in one of the listed rooms, that says something
// now and then. Some are account users, some guests, some claim to be on
// camera (no video is sent: the flag only shows in the lists).
class DevBots : public QObject {
    Q_OBJECT

public:
    // chatEveryMs: the mean time between two lines of one bot.
    DevBots(quint16 messagingPort, int count, int chatEveryMs = 30000, QObject* parent = nullptr);
    ~DevBots() override;

    void start();

private:
    class Bot;
    QList<Bot*> m_bots;
};
