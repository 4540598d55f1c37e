/*
 * Keeps secrets in a hash behind an availability flag: while it is off, writes are dropped and
 * lookups find nothing, but remove() still works.
 */
#include "MemoryCredentialStore.h"

#include <QTimer>

void MemoryCredentialStore::write(const QString& key, const QString& secret) {
    if (m_available) {
        m_secrets.insert(key, secret);
    }
}

void MemoryCredentialStore::read(const QString& key, ReadCallback done) {
    // Looked up now, so a write or remove before the callback runs does not change what it
    // receives.
    const std::optional<QString> value = stored(key);
    QTimer::singleShot(0, this, [done, value] { done(value); });
}

void MemoryCredentialStore::remove(const QString& key) {
    m_secrets.remove(key);
}

std::optional<QString> MemoryCredentialStore::stored(const QString& key) const {
    if (!m_available || !m_secrets.contains(key)) {
        return std::nullopt;
    }
    return m_secrets.value(key);
}
