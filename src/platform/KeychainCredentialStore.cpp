/*
 * Turns each store operation into a QtKeychain job under one service name. The jobs run
 * asynchronously: read() reports through its callback, while write() and remove() give their
 * caller no result.
 */
#include "KeychainCredentialStore.h"

#include <qt6keychain/keychain.h>

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcKeychain, "brizzolan.keychain")

KeychainCredentialStore::KeychainCredentialStore(const QString& service, QObject* parent)
    : CredentialStore(parent)
    , m_service(service) {}

void KeychainCredentialStore::write(const QString& key, const QString& secret) {
    auto* job = new QKeychain::WritePasswordJob(m_service, this);
    job->setKey(key);
    job->setTextData(secret);
    // The key is captured by value because the caller's reference may be gone when the job
    // finishes. The log line names the key but leaves the secret out.
    connect(job, &QKeychain::Job::finished, this, [key](QKeychain::Job* done) {
        if (done->error() != QKeychain::NoError) {
            qCWarning(lcKeychain) << "not kept:" << key << "-" << done->errorString();
        }
    });
    job->start();
}

void KeychainCredentialStore::read(const QString& key, ReadCallback callback) {
    auto* job = new QKeychain::ReadPasswordJob(m_service, this);
    job->setKey(key);
    connect(job, &QKeychain::Job::finished, this, [callback](QKeychain::Job* done) {
        auto* readJob = static_cast<QKeychain::ReadPasswordJob*>(done);
        if (readJob->error() == QKeychain::NoError) {
            callback(readJob->textData());
        } else {
            // Any error ends here, a missing entry included, so the caller cannot tell an absent
            // secret from an unreachable keychain.
            callback(std::nullopt);
        }
    });
    job->start();
}

void KeychainCredentialStore::remove(const QString& key) {
    auto* job = new QKeychain::DeletePasswordJob(m_service, this);
    job->setKey(key);
    job->start();
}
