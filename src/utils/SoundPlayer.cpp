/*
 * Hands a sound effect to the output if the profile has sounds on and the path gives a valid URL.
 */
#include "SoundPlayer.h"

#include "AssetPath.h"
#include "ProfileManager.h"
#include "SoundOutput.h"

SoundPlayer::SoundPlayer(const ProfileManager* profiles, SoundOutput* output)
    : m_profiles(profiles)
    , m_output(output) {}

void SoundPlayer::playSoundFX(const QString& path) const {
    if (!m_profiles || !m_output) {
        return;
    }
    // A setting never stored counts as off.
    if (!m_profiles->profile().soundsOn.value_or(false)) {
        return;
    }
    const QUrl source = AssetPath::url(path);
    if (source.isValid()) {
        m_output->play(source);
    }
}
