#pragma once

#include <QString>

// Kept by Main for the whole run; records which screen was shown last, for
// the log and the screenshots.
struct NavigatorData {
    QString lastScreenId;
    int screensShown = 0;
};
