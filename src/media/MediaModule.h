#pragma once

#include "MediaCodecs.h"

#include <QString>

namespace media {

// Opens the codec module once, on whichever thread asks first: opening it
// maps FFmpeg and all it depends on, which takes longer than a frame, so
// the window's thread never waits for it (the decoder's thread opens it,
// and a broadcast starts opening it while it connects).
class MediaModule {
public:
    // The module's codecs, or nullptr when it did not open (error() says why).
    static MediaCodecs* codecs();
    static QString error();
    // Starts opening the module on a thread of its own.
    static void preload();
    // Where the module is looked for when it is first opened (modulePath()).
    static QString defaultPath();
    // Before the first open only; a test points this at a missing module.
    static void setPath(const QString& path);
};

} // namespace media
