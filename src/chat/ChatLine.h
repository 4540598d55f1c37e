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
    // A line in one colour, bold, perhaps italic, whose label shows its text
    // as written is drawn as that text in this look, which lays out faster
    // than the label's markup; absent on the others.
    struct Look {
        quint32 rgb;
        bool italic;
    };
    std::optional<Look> plainLook;
    QString message;
    bool isPM = false;
};
