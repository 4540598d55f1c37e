#include "ProfileManager.h"

#include "Amf3.h"
#include "CredentialStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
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
    QFile file(filePath());
    if (!file.exists()) {
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcProfile) << "cannot read" << file.fileName() << file.errorString();
        return {};
    }
    if (file.size() > maxProfileBytes) {
        file.close();
        setAside(QStringLiteral("larger than %1 bytes").arg(maxProfileBytes));
        return {};
    }
    const QByteArray bytes = file.readAll();
    file.close();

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
    const QString aside =
        filePath() + QStringLiteral(".unreadable-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    QFile::rename(filePath(), aside);
    qCWarning(lcProfile) << "profile unreadable (" << reason << "), kept as" << aside;
}
