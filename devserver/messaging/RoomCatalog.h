#pragma once

#include "AmfValue.h"

#include <QList>
#include <QString>

#include <optional>

// The public rooms the dev server offers, seeded at start. Each one is
// listed as a record of "public/roomsAndUsers" in every room, so a client
// sees the same list wherever it is.
class RoomCatalog {
public:
    struct Room {
        QString id;
        QString name;
        QString sortKey;
        bool automatic = false;
        std::optional<QString> password; // absent: the record has no password field
        int users = 0;                   // present connections
    };

    static constexpr auto lobbyId = "lobby";
    // The room whose count can be raised without real users, so a list can
    // show a busy room.
    static constexpr auto busyRoomId = "party";

    RoomCatalog();

    const QList<Room>& rooms() const { return m_rooms; }
    const Room* find(const QString& id) const;
    bool remove(const QString& id);
    void setUsers(const QString& id, int users);
    void setBusyExtra(int extra) { m_busyExtra = extra; }
    int busyExtra() const { return m_busyExtra; }

    // The count a room shows: its users, plus the extra for the busy room.
    int shownUsers(const Room& room) const;
    rtmp::AmfObject record(const Room& room) const;

private:
    QList<Room> m_rooms;
    int m_busyExtra = 0;
};
