#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The protected store for secrets (the account password). Reads answer
// asynchronously because real keychains do; an empty optional means nothing
// is stored or no store answered.
class CredentialStore : public QObject {
    Q_OBJECT

public:
    using ReadCallback = std::function<void(std::optional<QString>)>;

    using QObject::QObject;
    virtual void write(const QString& key, const QString& secret) = 0;
    virtual void read(const QString& key, ReadCallback done) = 0;
    virtual void remove(const QString& key) = 0;
};
