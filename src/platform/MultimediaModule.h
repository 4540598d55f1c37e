#pragma once

#include "Multimedia.h"

#include <QString>

// Opens the multimedia module once, on the window's thread, when the first
// play, broadcast, sound or camera picture asks for it: Qt Multimedia and
// its sound libraries open in a few milliseconds, the codecs (FFmpeg) stay
// for the module to open off this thread.
class MultimediaModule {
public:
    // The module's services, or nullptr when it did not open (error() says why).
    static media::Multimedia* services();
    static QString error();
    // Where the module is looked for when it is first opened (modulePath()).
    static QString defaultPath();
    // Before the first open only; a test points this at a missing module.
    static void setPath(const QString& path);
};
