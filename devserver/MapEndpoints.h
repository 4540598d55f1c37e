#pragma once

#include "WebHost.h"

#include <QJsonArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <memory>

// The map of recently located users, the client's userMapURL and addMapURL:
//
// usermap.php  GET -> {"FL": [entry, ...]}, each entry id, username,
//              latitude, longitude (numbers), picurl, gender; the reported
//              positions, latest first, then the bots'
// addmap.php   POST id, username, latitude, longitude, picurl, gender ->
//              "OK", or a message for a form that is not a position
//
// A device that reports again moves its entry. Positions live in the data
// folder's map.sqlite; every query binds its values.
class MapEndpoints : public std::enable_shared_from_this<MapEndpoints> {
public:
    static constexpr int maxEntries = 500;

    // fixed: entries that are always on the map (the bots), as JSON objects.
    MapEndpoints(const QString& dataDir, QJsonArray fixed);
    ~MapEndpoints();
    MapEndpoints(const MapEndpoints&) = delete;
    MapEndpoints& operator=(const MapEndpoints&) = delete;

    // Returns an error message, empty on success.
    QString open();
    // The handlers keep this object alive as long as the host.
    void install(WebHost& host);

private:
    WebHost::Reply entries();
    WebHost::Reply report(const QHttpServerRequest& request);

    QString m_dataDir;
    QJsonArray m_fixed;
    QString m_connection;
    QSqlDatabase m_db;
};
