#include "DeviceId.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUuid>

namespace {
constexpr qint64 maxIdLength = 64;
}

StoredDeviceId::StoredDeviceId(const QString& dataDir) {
    const QString path = QDir(dataDir).filePath(QStringLiteral("device-id"));
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        m_id = QString::fromLatin1(existing.read(maxIdLength)).trimmed();
    }
    if (!m_id.isEmpty()) {
        return;
    }
    m_id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(dataDir);
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(m_id.toLatin1());
        file.commit();
    }
}
