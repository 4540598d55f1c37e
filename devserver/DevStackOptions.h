#pragma once

#include "AccountSeed.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// The command line of brizzolan-devstack. Every port defaults to 0, which
// lets the system choose a free one, as tests need.
struct DevStackOptions {
    quint16 webPort = 0;
    quint16 mediaPort = 0;
    quint16 rtmpPort = 0;
    QString dataDir; // empty: a temporary folder removed on exit
    QString sentinel;
    bool media = true;
    QList<QPair<QString, QString>> configOverrides;
    QList<AccountSeed> seedAccounts;
    QString country;                    // empty: from the request's Accept-Language
    std::optional<QString> countryName; // replaces the table's name
    QStringList bannedDevices;          // the messaging server rejects their connects
    int busyUsers = 0;                  // extra users shown for the messaging server's busy room
    int bots = 0;                       // simulated users in the seeded rooms
    int botChatSeconds = 30;            // how often each bot speaks in its room, on average
    int requestTimeoutSeconds = 30;     // the web host closes a connection that takes longer
                                        // to send a whole request
    int pictureMegabytes = 256;         // the accepted pictures kept, in all

    // arguments include the program name, as QCoreApplication::arguments().
    // Nothing when the servers start; otherwise the exit code, with the help
    // or the error printed.
    std::optional<int> parse(const QStringList& arguments);
};
