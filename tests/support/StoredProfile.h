#pragma once

#include "ProfileManager.h"

#include <QFileInfo>

// What the profile file holds, read by a new manager as the next run reads it.
inline Profile storedProfile(const ProfileManager& profiles) {
    return ProfileManager(QFileInfo(profiles.filePath()).path(), nullptr).profile();
}

// Stands in for what earlier runs left in the file.
inline void preset(ProfileManager& profiles, const Profile& profile) {
    if (profile != Profile{}) {
        profiles.update([&](Profile& p) { p = profile; });
    }
}
