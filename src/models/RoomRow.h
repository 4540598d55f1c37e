#pragma once

#include <QString>

// One row of the rooms list, built from one room record.
struct RoomRow {
    QString label;  // name and user count, as listed
    QString data;   // the room's id, where a tap takes the user
    QString nombre; // the room's name, compared with the current room's
    QString sorted; // sort key, compared as text
    qint64 roomUsers = 0;

    QString key() const { return data; }
    bool operator==(const RoomRow&) const = default;
};
