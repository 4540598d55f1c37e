/*
 * Loads the profile from its AMF3 file, keeps it in memory and writes it back whole. On loading,
 * the members listed in the tables below move into m_profile and whatever is left stays in
 * m_others; on saving, the two are merged again, so unknown members survive the round trip. A file
 * that can be read but not used is set aside and the profile keeps its defaults. The password
 * takes a separate way, through the credential store.
 */
#include "ProfileManager.h"

#include "Amf3.h"
#include "SmallFile.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSaveFile>

#include <utility>

Q_LOGGING_CATEGORY(lcProfile, "brizzolan.profile")

namespace {
// A profile is a dozen short members; anything far larger is not ours.
constexpr qint64 maxProfileBytes = 1 << 20;

using Flag = std::optional<bool> Profile::*;
using Text = std::optional<QString> Profile::*;

// Each stored key with the member it fills. Loading and saving both walk these tables, so a new
// flag or text needs only its line here.
const std::pair<const char*, Flag> flags[] = {
    {"agreement", &Profile::agreement},
    {"isFlagged", &Profile::isFlagged},
    {"showFlags", &Profile::showFlags},
    {"soundsOn", &Profile::soundsOn},
    {"acceptCalls", &Profile::acceptCalls},
    {"acceptPrivateMessages", &Profile::acceptPrivateMessages},
    {"authUser", &Profile::authUser},
};

const std::pair<const char*, Text> texts[] = {
    {"UserName", &Profile::UserName},           {"UserEmail", &Profile::UserEmail},
    {"myGender", &Profile::myGender},           {"myCountry", &Profile::myCountry},
    {"myCountryCode", &Profile::myCountryCode},
};

constexpr const char* colorKey = "myColor";

// A member of the wrong type reads as absent, as it did for every reader.
Profile fromObject(rtmp::AmfObject& object) {
    Profile profile;
    for (const auto& [key, member] : flags) {
        const rtmp::AmfValue value = object.value(QLatin1String(key));
        if (value.isBool()) {
            profile.*member = value.toBool();
        }
        // Taken out even when its type was wrong: what remains becomes m_others, and a bad value
        // left there would be written back at each save.
        object.remove(QLatin1String(key));
    }
    for (const auto& [key, member] : texts) {
        const rtmp::AmfValue value = object.value(QLatin1String(key));
        if (value.isString()) {
            profile.*member = value.toString();
        }
        object.remove(QLatin1String(key));
    }
    const rtmp::AmfValue color = object.value(QLatin1String(colorKey));
    if (color.isNumber()) {
        // Bounded while still a double, because converting one outside quint32's range is
        // undefined: -5 becomes 0, and 16777216 becomes 16777215 (0xFFFFFF).
        profile.myColor = quint32(qBound(0.0, color.toNumber(), double(0xFFFFFF)));
    }
    object.remove(QLatin1String(colorKey));
    return profile;
}

// Starts from the unknown members and sets the known ones over them. A member without a value is
// not written, so "never stored" stays distinct from false or empty after a reload.
rtmp::AmfObject toObject(const Profile& profile, rtmp::AmfObject object) {
    for (const auto& [key, member] : flags) {
        if (profile.*member) {
            object.set(QLatin1String(key), *(profile.*member));
        }
    }
    for (const auto& [key, member] : texts) {
        if (profile.*member) {
            object.set(QLatin1String(key), *(profile.*member));
        }
    }
    if (profile.myColor) {
        // 24 bits fit AMF3's integer, which keeps the colour a whole number.
        object.set(QLatin1String(colorKey), qint32(*profile.myColor));
    }
    return object;
}
} // namespace

ProfileManager::ProfileManager(const QString& dataDir, CredentialStore* credentials)
    : m_dataDir(dataDir)
    , m_credentials(credentials) {
    loadProfile();
}

QString ProfileManager::filePath() const {
    return QDir(m_dataDir).filePath(QString::fromLatin1(fileName));
}

void ProfileManager::savePassword(const QString& password) const {
    // An empty password leaves the stored one as it is.
    if (m_credentials && !password.isEmpty()) {
        m_credentials->write(QString::fromLatin1(passwordKey), password);
    }
}

void ProfileManager::readPassword(CredentialStore::ReadCallback done) const {
    // Without a credential store nothing is read and `done` is not called.
    if (m_credentials) {
        m_credentials->read(QString::fromLatin1(passwordKey), std::move(done));
    }
}

void ProfileManager::loadProfile() {
    const SmallFile::Contents file = SmallFile::read(filePath(), maxProfileBytes);
    switch (file.status) {
    case SmallFile::Contents::Status::Missing:
        // No file yet: every member stays without a value, and nothing is logged.
        return;
    case SmallFile::Contents::Status::Unreadable:
        // Unlike the cases below, the file stays in its place, as its content was never seen.
        qCWarning(lcProfile) << "cannot read" << filePath() << file.error;
        return;
    case SmallFile::Contents::Status::NotRegular:
        setAside(QStringLiteral("not a regular file"));
        return;
    case SmallFile::Contents::Status::TooLarge:
        setAside(QStringLiteral("larger than %1 bytes").arg(maxProfileBytes));
        return;
    case SmallFile::Contents::Status::Ok:
        break;
    }
    const QByteArray& bytes = file.bytes;

    QString error;
    const auto value = rtmp::amf3::decode(bytes, &error);
    if (!value || !value->isObject()) {
        // Without a value the decoder's own error is the reason; with one, the data decoded but
        // its top level is no object.
        setAside(value ? QStringLiteral("not an object") : error);
        return;
    }
    rtmp::AmfObject object = value->toObject();
    // An older file may still hold the password; it moves to the credential
    // store now and leaves the file at the next save.
    const QString passwordMember = QString::fromLatin1(passwordKey);
    if (object.contains(passwordMember)) {
        savePassword(object.value(passwordMember).toString());
        object.remove(passwordMember);
    }
    // Must come before the move: fromObject() strips the known members from `object`, and only the
    // rest belongs in m_others.
    m_profile = fromObject(object);
    m_others = std::move(object);
}

void ProfileManager::saveProfile() const {
    // QSaveFile does not create missing directories, so the first save needs this.
    QDir().mkpath(m_dataDir);
    // Written beside the old file and renamed over it, so a crash mid-save
    // leaves the previous profile whole.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcProfile) << "cannot write" << file.fileName() << file.errorString();
        return;
    }
    // The result needs no check here: QSaveFile remembers a failed write, and commit() then
    // returns false and leaves the old file.
    file.write(rtmp::amf3::encode(rtmp::AmfValue(toObject(m_profile, m_others))));
    if (!file.commit()) {
        qCWarning(lcProfile) << "save failed" << file.errorString();
    }
}

void ProfileManager::setAside(const QString& reason) const {
    // Kept for inspection instead of being overwritten by the next save.
    const QString aside = SmallFile::setAside(filePath());
    qCWarning(lcProfile) << "profile unreadable (" << reason << "), kept as" << aside;
}
