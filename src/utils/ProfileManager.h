#pragma once

#include "AmfValue.h"

#include <QString>

class CredentialStore;

// The local profile: one AMF3 object in the file "BrizzolanMee1020" of the
// app's data directory. Callers load a copy, change it and save it whole;
// the password never reaches the file, it goes to the credential store.
class ProfileManager {
public:
    static constexpr const char* fileName = "BrizzolanMee1020";
    static constexpr const char* passwordKey = "UserPass";

    ProfileManager(const QString& dataDir, CredentialStore* credentials);

    rtmp::AmfObject loadProfile() const;
    void saveProfile(rtmp::AmfObject profile) const;

    QString filePath() const;

private:
    void moveSecretsOut(rtmp::AmfObject& profile) const;
    void setAside(const QString& reason) const;

    QString m_dataDir;
    CredentialStore* m_credentials;
};
