/*
 * Keeps pictures as files in one folder, with an index in m_entries and their total size in
 * m_bytes. open() fills both from the folder, and keep() and remove() change file, index and total
 * together, so the bound can be checked without reading the disk.
 */
#include "PictureStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

PictureStore::PictureStore(const QString& folder, qint64 maxBytes)
    : m_folder(folder)
    , m_maxBytes(maxBytes) {}

QString PictureStore::open() {
    if (!QDir().mkpath(m_folder))
        return QStringLiteral("cannot create the picture folder ") + m_folder;
    const QFileInfoList files =
        QDir(m_folder).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files);
    for (const QFileInfo& file : files) {
        if (!isStoredName(file.fileName()))
            continue;
        m_entries.insert(file.fileName(), {file.size(), file.lastModified()});
        // Adds to the running total, so open() may run only once per store; a second call would
        // count each file twice.
        m_bytes += file.size();
    }
    return {};
}

std::optional<PictureStore::Kept> PictureStore::keep(const QByteArray& bytes,
                                                     const QSet<QString>& held) {
    Kept kept;
    if (m_bytes + bytes.size() > m_maxBytes) {
        QStringList unheld;
        for (auto entry = m_entries.cbegin(); entry != m_entries.cend(); ++entry) {
            if (!held.contains(entry.key()))
                unheld << entry.key();
        }
        // The map is ordered by name, which is random, so age has to be sorted for.
        std::sort(unheld.begin(), unheld.end(), [this](const QString& a, const QString& b) {
            return m_entries.value(a).stored < m_entries.value(b).stored;
        });
        // With a bound of 100, 90 stored and 20 arriving, unheld pictures of 5, 10 and 15, oldest
        // first, lose the first two: 85 + 20 is still too much, 75 + 20 fits.
        for (const QString& name : unheld) {
            if (m_bytes + bytes.size() <= m_maxBytes)
                break;
            remove(name);
            kept.removed << name;
        }
        // Still too big once the unheld pictures are gone; the caller gets their names in removed
        // all the same.
        if (m_bytes + bytes.size() > m_maxBytes) {
            kept.full = true;
            return kept;
        }
    }
    const QString name = freshName();
    QFile file(path(name));
    if (!file.open(QIODevice::NewOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        file.remove();
        return std::nullopt;
    }
    // Indexed only after the whole file was written and flushed, so a failed write never counts
    // towards the total.
    m_entries.insert(name, {bytes.size(), QDateTime::currentDateTimeUtc()});
    m_bytes += bytes.size();
    kept.name = name;
    return kept;
}

bool PictureStore::release(const QString& name, const QSet<QString>& held) {
    if (!m_entries.contains(name) || held.contains(name))
        return false;
    remove(name);
    return true;
}

QString PictureStore::path(const QString& name) const {
    return m_folder + QLatin1Char('/') + name;
}

QStringList PictureStore::names() const {
    return m_entries.keys();
}

bool PictureStore::isStoredName(const QString& name) {
    static const QRegularExpression storedName(QStringLiteral("^[0-9a-f]{32}\\.jpg$"));
    return storedName.match(name).hasMatch();
}

void PictureStore::remove(const QString& name) {
    QFile::remove(path(name));
    m_bytes -= m_entries.take(name).bytes;
}

QString PictureStore::freshName() {
    QRandomGenerator* random = QRandomGenerator::system();
    // Each 64-bit number is padded to 16 hex digits, which gives the 32 that isStoredName() asks
    // for; without padding, open() would skip some files after a restart.
    return QString::asprintf("%016llx%016llx.jpg", qulonglong(random->generate64()),
                             qulonglong(random->generate64()));
}
