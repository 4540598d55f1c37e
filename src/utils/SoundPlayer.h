#pragma once

#include <QString>

class ProfileManager;
class SoundOutput;

// Sound effects, played only while the user has sounds on. The profile is
// read at every call, so a change in the settings counts from the next one.
class SoundPlayer {
public:
    SoundPlayer(const ProfileManager* profiles, SoundOutput* output);

    // `path` is a shipped MP3 ("assets/sounds/pm.mp3"). Returns at once.
    void playSoundFX(const QString& path) const;

private:
    const ProfileManager* m_profiles;
    SoundOutput* m_output;
};
