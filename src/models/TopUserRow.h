#pragma once

#include <QString>

// One row of the top users list, as the web host's record gave it.
struct TopUserRow {
    QString label; // user_name
    QString likes; // user_likes, as text
    QString gender;
    QString banned;
    QString picurl;

    bool operator==(const TopUserRow&) const = default;
};
