#pragma once

#include <QString>

#include <optional>

// One line of the room chat list and of the message cache.
struct ChatLine {
    QString label; // rich text, built from escaped parts
    QString text;  // the same line without its marks, as a screen reader reads it
    QString fromWho;
    QString deviceID;
    QString picURL;
    std::optional<quint32> fontColor; // absent on notices
    QString message;
    bool isPM = false;
};
