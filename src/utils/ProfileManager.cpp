#include "ProfileManager.h"

#include "Amf3.h"
#include "CredentialStore.h"
#include "SmallFile.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcProfile, "brizzolan.profile")

namespace {
// A profile is a dozen short members; anything far larger is not ours.
constexpr qint64 maxProfileBytes = 1 << 20;
} // namespace

ProfileManager::ProfileManager(const QString& dataDir, CredentialStore* credentials)
    : m_dataDir(dataDir)
    , m_credentials(credentials) {}

QString ProfileManager::filePath() const {
    return QDir(m_dataDir).filePath(QString::fromLatin1(fileName));
}

rtmp::AmfObject ProfileManager::loadProfile() const {
    const SmallFile::Contents file = SmallFile::read(filePath(), maxProfileBytes);
    switch (file.status) {
    case SmallFile::Contents::Status::Missing:
        return {};
    case SmallFile::Contents::Status::Unreadable:
        qCWarning(lcProfile) << "cannot read" << filePath() << file.error;
        return {};
    case SmallFile::Contents::Status::NotRegular:
        setAside(QStringLiteral("not a regular file"));
        return {};
    case SmallFile::Contents::Status::TooLarge:
        setAside(QStringLiteral("larger than %1 bytes").arg(maxProfileBytes));
        return {};
    case SmallFile::Contents::Status::Ok:
        break;
    }
    const QByteArray& bytes = file.bytes;

    QString error;
    const auto value = rtmp::amf3::decode(bytes, &error);
    if (!value || !value->isObject()) {
        setAside(value ? QStringLiteral("not an object") : error);
        return {};
    }
    rtmp::AmfObject profile = value->toObject();
    // An older file may still hold the password; it moves to the credential
    // store now and leaves the file at the next save.
    moveSecretsOut(profile);
    return profile;
}

void ProfileManager::saveProfile(rtmp::AmfObject profile) const {
    moveSecretsOut(profile);
    QDir().mkpath(m_dataDir);
    // Written beside the old file and renamed over it, so a crash mid-save
    // leaves the previous profile whole.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcProfile) << "cannot write" << file.fileName() << file.errorString();
        return;
    }
    file.write(rtmp::amf3::encode(rtmp::AmfValue(profile)));
    if (!file.commit()) {
        qCWarning(lcProfile) << "save failed" << file.errorString();
    }
}

void ProfileManager::moveSecretsOut(rtmp::AmfObject& profile) const {
    const QString key = QString::fromLatin1(passwordKey);
    if (!profile.contains(key)) {
        return;
    }
    const QString password = profile.value(key).toString();
    profile.remove(key);
    if (m_credentials && !password.isEmpty()) {
        m_credentials->write(key, password);
    }
}

void ProfileManager::setAside(const QString& reason) const {
    // Kept for inspection instead of being overwritten by the next save.
    const QString aside = SmallFile::setAside(filePath());
    qCWarning(lcProfile) << "profile unreadable (" << reason << "), kept as" << aside;
}
