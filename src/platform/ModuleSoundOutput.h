#pragma once

#include "SoundOutput.h"

// Sounds played by the multimedia module (MultimediaModule), which the
// first sound opens. Without the module sounds are left out.
class ModuleSoundOutput : public SoundOutput {
    Q_OBJECT

public:
    using SoundOutput::SoundOutput;
    void play(const QUrl& source) override;
};
