/*
 * Keeps short names in one process-wide table behind a mutex and hands out views of the stored
 * bytes and text. Entries are never removed or changed, so the views stay good after the lock is
 * released.
 */
#include "AmfNames.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace rtmp::amfNames {

namespace {
struct Stored {
    QByteArray utf8;
    QString text;
};

// Never destroyed: the strings handed out point into it until the end.
QHash<QByteArray, Stored>& table() {
    static auto* names = new QHash<QByteArray, Stored>;
    return *names;
}

QMutex& tableLock() {
    static QMutex lock;
    return lock;
}
} // namespace

std::optional<Name> intern(QByteArrayView utf8) {
    if (utf8.size() > maxLength) {
        return std::nullopt;
    }
    // Borrows the caller's bytes for the lookup; only a new name is copied, before it becomes a
    // key.
    const QByteArray key = QByteArray::fromRawData(utf8.data(), utf8.size());
    QMutexLocker locker(&tableLock());
    QHash<QByteArray, Stored>& names = table();
    auto found = names.constFind(key);
    if (found == names.cend()) {
        if (names.size() >= maxNames) {
            return std::nullopt;
        }
        const QByteArray owned(utf8.data(), utf8.size());
        found = names.insert(owned, {owned, QString::fromUtf8(owned)});
    }
    // Both views point at the strings' heap data, not at the table's entry, so a rehash that moves
    // entries leaves them good.
    return Name{QByteArrayView(found->utf8),
                QString::fromRawData(found->text.constData(), found->text.size())};
}

} // namespace rtmp::amfNames
