#pragma once

#include "CredentialStore.h"

#include <QHash>

// Test double: keeps secrets in memory and answers reads on the next turn of
// the event loop, as a keychain does. `setAvailable(false)` plays a machine
// without a keychain service.
class MemoryCredentialStore : public CredentialStore {
    Q_OBJECT

public:
    using CredentialStore::CredentialStore;
    void write(const QString& key, const QString& secret) override;
    void read(const QString& key, ReadCallback done) override;
    void remove(const QString& key) override;

    void setAvailable(bool available) { m_available = available; }
    std::optional<QString> stored(const QString& key) const;

private:
    QHash<QString, QString> m_secrets;
    bool m_available = true;
};
