#include "RoomCatalog.h"

RoomCatalog::RoomCatalog()
    // Sort keys 1, 2 and 10 let a client show that the list sorts them as
    // text; "vip" has a password and "staff" no password field, "welcome"
    // is automatic: none of those three is listed by clients.
    : m_rooms{
          {lobbyId, "Lobby", "0", false, QString(), 0},
          {"music", "Music", "1", false, QString(), 0},
          {"sports", "Sports", "2", false, QString(), 0},
          {busyRoomId, "Party", "3", false, QString(), 0},
          {"friends", "Friends", "10", false, QString(), 0},
          {"vip", "VIP Lounge", "4", false, QStringLiteral("letmein"), 0},
          {"staff", "Staff", "5", false, std::nullopt, 0},
          {"welcome", "Welcome", "6", true, QString(), 0},
      } {}

const RoomCatalog::Room* RoomCatalog::find(const QString& id) const {
    for (const Room& room : m_rooms) {
        if (room.id == id)
            return &room;
    }
    return nullptr;
}

bool RoomCatalog::remove(const QString& id) {
    return m_rooms.removeIf([&id](const Room& room) { return room.id == id; }) > 0;
}

void RoomCatalog::setUsers(const QString& id, int users) {
    for (Room& room : m_rooms) {
        if (room.id == id)
            room.users = users;
    }
}

int RoomCatalog::shownUsers(const Room& room) const {
    return room.users + (room.id == QLatin1String(busyRoomId) ? m_busyExtra : 0);
}

rtmp::AmfObject RoomCatalog::record(const Room& room) const {
    rtmp::AmfObject record;
    record.set("roomID", room.id);
    record.set("roomName", room.name);
    record.set("roomUsers", double(shownUsers(room)));
    record.set("sortRoom", room.sortKey);
    record.set("autoRoom", room.automatic);
    if (room.password)
        record.set("password", *room.password);
    return record;
}
