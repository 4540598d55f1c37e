#include "DeviceId.h"

#include "SmallFile.h"

#include <QDir>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

Q_LOGGING_CATEGORY(lcDeviceId, "brizzolan.deviceid")

namespace {
constexpr qint64 maxIdLength = 64;

// What we write is a UUID; a hand-edited id may differ but stays one word of
// letters, digits and dashes, which is safe to show and to send.
bool isUsable(const QString& id) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return pattern.match(id).hasMatch();
}
} // namespace

StoredDeviceId::StoredDeviceId(const QString& dataDir) {
    const QString path = QDir(dataDir).filePath(QStringLiteral("device-id"));
    // A line end after the id is allowed, hence the room for two more bytes.
    const SmallFile::Contents stored = SmallFile::read(path, maxIdLength + 2);
    if (stored.status == SmallFile::Contents::Status::Ok) {
        m_id = QString::fromLatin1(stored.bytes).trimmed();
        if (isUsable(m_id))
            return;
    }
    if (stored.status != SmallFile::Contents::Status::Missing) {
        const QString aside = SmallFile::setAside(path);
        qCWarning(lcDeviceId) << "device id unusable, replaced; the old one is kept as" << aside;
    }
    m_id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(dataDir);
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(m_id.toLatin1());
        file.commit();
    }
}
