#pragma once

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// One account of the dev web host. Names begin with "@" (the client adds it
// when registering); e-mail addresses and names are unique regardless of
// letter case, so "@Anna" and "@anna" cannot both exist.
struct Account {
    QString email;
    QString name;
    QString gender; // "male" or "female"
    QString picUrl;
    int likes = 0;
    bool safeCam = false;
    bool shieldCam = false;
    bool banned = false;
    QString lang; // the user_lang of the registration
};

// The accounts table in the SQLite file of the stack's data folder. Every
// query binds its values; nothing from a request becomes part of SQL text.
class AccountStore {
public:
    AccountStore();
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    // Opens or creates the database. Returns an error message, empty on success.
    QString open(const QString& file);

    enum class Added { Ok, NameTaken, EmailTaken, Failed };
    // On Failed, *error says why.
    Added add(const Account& account, const QByteArray& passwordHash, QString* error);
    // Adds the account, or overwrites the one with the same e-mail address,
    // so seeding a kept data folder again gives the seeded state. Returns an
    // error message, empty on success.
    QString put(const Account& account, const QByteArray& passwordHash);

    struct Found {
        Account account;
        QByteArray passwordHash;
    };
    // nullopt when no account has the address, or when the query failed
    // (then *error says why).
    std::optional<Found> find(const QString& email, QString* error);
    // False when no account has the address, or when the query failed.
    bool setPasswordHash(const QString& email, const QByteArray& passwordHash, QString* error);
    // The values the top users lists show, by account name. False when no
    // account has the name, or when the query failed.
    bool setPublicValues(const QString& name, const QString& picUrl, int likes, QString* error);
    // The picture address of the account with the name; nullopt when none
    // has it or the query failed.
    std::optional<QString> pictureUrlOf(const QString& name, QString* error);
    // Every account's picture address, once per account.
    QStringList pictureUrls(QString* error);

    // The accounts of one gender with the most likes, most first; empty
    // with *error set when the query failed.
    QList<Account> mostLiked(const QString& gender, int limit, QString* error);

private:
    bool exists(const QString& sql, const QString& value, QString* error);

    QString m_connection;
    QSqlDatabase m_db;
};
