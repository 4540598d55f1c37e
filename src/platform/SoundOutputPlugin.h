#pragma once

#include "SoundOutput.h"

#include <QtPlugin>

// What the sound plugin offers. The outputs that play through the media
// libraries live in a plugin, so that those libraries (and the codecs they
// pull in) load with the first sound instead of with the app.
class SoundOutputPlugin {
public:
    virtual ~SoundOutputPlugin() = default;
    // An output owned by `parent`.
    virtual SoundOutput* createSoundOutput(QObject* parent) = 0;
};

#define SoundOutputPlugin_iid "org.brizzolan.SoundOutputPlugin/1"
Q_DECLARE_INTERFACE(SoundOutputPlugin, SoundOutputPlugin_iid)
