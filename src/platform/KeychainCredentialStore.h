#pragma once

#include "CredentialStore.h"

// The desktop's keychain (Secret Service on Linux) through QtKeychain. Where
// no keychain service answers, a write is dropped with a log line: the
// secret is then not kept at all, never written anywhere in the clear.
class KeychainCredentialStore : public CredentialStore {
    Q_OBJECT

public:
    explicit KeychainCredentialStore(const QString& service, QObject* parent = nullptr);
    void write(const QString& key, const QString& secret) override;
    void read(const QString& key, ReadCallback done) override;
    void remove(const QString& key) override;

private:
    QString m_service;
};
