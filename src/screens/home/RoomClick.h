#pragma once

#include <QString>

// What a tap on a room row asks for; the home screen carries it out.
struct RoomClick {
    enum class Action {
        Ignore,     // no row selected
        ShowChat,   // the room the user is already in (same name)
        ChangeRoom, // move to roomID
    };
    Action action = Action::Ignore;
    QString roomID;

    bool operator==(const RoomClick&) const = default;
};
