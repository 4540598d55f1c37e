#pragma once

#include "AmfValue.h"
#include "CredentialStore.h"
#include "Profile.h"

#include <QString>

// The local profile's one owner: the file "BrizzolanMee1020" of the app's
// data directory, one AMF3 object. It is read when the manager is made;
// every reader asks `profile()` at the moment it needs a value, so nobody
// holds a copy that a change could leave stale.
class ProfileManager {
public:
    static constexpr const char* fileName = "BrizzolanMee1020";
    static constexpr const char* passwordKey = "UserPass";

    ProfileManager(const QString& dataDir, CredentialStore* credentials);

    const Profile& profile() const { return m_profile; }
    // Changes the profile and writes it whole.
    template <class Change> void update(Change&& change) {
        change(m_profile);
        saveProfile();
    }

    // The account password lives in the credential store, never in the file.
    void savePassword(const QString& password) const;
    void readPassword(CredentialStore::ReadCallback done) const;

    QString filePath() const;

private:
    void loadProfile();
    void saveProfile() const;
    void setAside(const QString& reason) const;

    QString m_dataDir;
    CredentialStore* m_credentials;
    Profile m_profile;
    // Members this version does not know, written back as they came.
    rtmp::AmfObject m_others;
};
