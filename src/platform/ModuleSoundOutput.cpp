/*
 * Passes each sound to the multimedia module's services, asking for them on every call.
 */
#include "ModuleSoundOutput.h"

#include "MultimediaModule.h"

void ModuleSoundOutput::play(const QUrl& source) {
    if (media::Multimedia* multimedia = MultimediaModule::services()) {
        multimedia->playSound(source);
    }
}
