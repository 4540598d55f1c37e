#include "MediaSoundOutput.h"
#include "SoundOutputPlugin.h"

// The sound plugin: outputs that play through Qt Multimedia.
class MediaSoundPlugin : public QObject, public SoundOutputPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SoundOutputPlugin_iid)
    Q_INTERFACES(SoundOutputPlugin)

public:
    SoundOutput* createSoundOutput(QObject* parent) override {
        return new MediaSoundOutput(parent);
    }
};

#include "MediaSoundPlugin.moc"
