/*
 * Keeps the accounts in one SQLite table, reached through a named Qt connection that belongs to
 * the store object. open must succeed before the other methods are of use. Methods with an error
 * pointer write to it only when a query fails and never clear it, so a caller passes an empty
 * string and reads it afterwards to tell a failed query from one that matched nothing. Addresses
 * are compared as given: the column's collation evens out ASCII letter case, but normalising is
 * left to the caller.
 */
#include "AccountStore.h"

#include "SqliteFile.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// Letter case of names and addresses does not make a different account.
const char* const schema = R"(
CREATE TABLE IF NOT EXISTS accounts (
    id INTEGER PRIMARY KEY,
    email TEXT NOT NULL UNIQUE COLLATE NOCASE,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE,
    gender TEXT NOT NULL,
    password_hash TEXT NOT NULL,
    pic_url TEXT NOT NULL,
    likes INTEGER NOT NULL DEFAULT 0,
    safecam INTEGER NOT NULL DEFAULT 0,
    shieldcam INTEGER NOT NULL DEFAULT 0,
    banned INTEGER NOT NULL DEFAULT 0,
    lang TEXT NOT NULL DEFAULT '',
    created TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
))";

// Every text column is NOT NULL, and a QString that was never set binds as
// NULL: a form without an optional field stores empty text instead.
QString text(const QString& value) {
    // The literal is empty but not null, which is what keeps it from binding as NULL.
    return value.isNull() ? QStringLiteral("") : value;
}

// Fills the placeholders that the INSERT texts of add and put share. A new column has to be added
// to both statements and here, and to find if it is to be read back.
void bindAccount(QSqlQuery& query, const Account& a, const QByteArray& passwordHash) {
    query.bindValue(":email", text(a.email));
    query.bindValue(":name", text(a.name));
    query.bindValue(":gender", text(a.gender));
    // The hash is stored as text; find turns it back with toLatin1, so the same bytes come out.
    query.bindValue(":hash", QString::fromLatin1(passwordHash));
    query.bindValue(":pic", text(a.picUrl));
    query.bindValue(":likes", a.likes);
    query.bindValue(":safecam", a.safeCam);
    query.bindValue(":shieldcam", a.shieldCam);
    query.bindValue(":banned", a.banned);
    query.bindValue(":lang", text(a.lang));
}
} // namespace

// Qt registers connections by name for the whole process, and adding a name again replaces the
// earlier connection. The object's address keeps the names of stores that live at the same time
// apart.
AccountStore::AccountStore()
    : m_connection(QStringLiteral("accounts-%1").arg(quintptr(this))) {}

AccountStore::~AccountStore() {
    // Without a connection from open there is nothing to unregister.
    if (!m_db.isValid())
        return;
    m_db.close();
    // The member is itself a handle on the connection. It has to let go before removeDatabase,
    // which otherwise warns that the connection is still in use.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

QString AccountStore::open(const QString& file) {
    return SqliteFile::open(m_db, m_connection, file, schema, QStringLiteral("accounts table"));
}

// sql needs exactly one placeholder. False means either no row or a failed query, so the caller
// must look at *error before trusting it.
bool AccountStore::exists(const QString& sql, const QString& value, QString* error) {
    QSqlQuery query(m_db);
    query.prepare(sql);
    query.addBindValue(value);
    if (!query.exec()) {
        *error = query.lastError().text();
        return false;
    }
    return query.next();
}

AccountStore::Added AccountStore::add(const Account& account, const QByteArray& passwordHash,
                                      QString* error) {
    // The unique columns would refuse a duplicate too, but without saying
    // which one; the web host tells the user.
    if (exists("SELECT 1 FROM accounts WHERE email = ?", account.email, error))
        return Added::EmailTaken;
    if (error->isEmpty() && exists("SELECT 1 FROM accounts WHERE name = ?", account.name, error))
        return Added::NameTaken;
    // Both lookups answer false on failure, so only an empty *error proves that address and name
    // are free. It must therefore be empty on entry: an old message would skip the name lookup and
    // end here as Failed. When both values are taken, the address is the one reported.
    if (!error->isEmpty())
        return Added::Failed;

    QSqlQuery query(m_db);
    query.prepare("INSERT INTO accounts (email, name, gender, password_hash, pic_url, likes, "
                  "safecam, shieldcam, banned, lang) VALUES (:email, :name, :gender, :hash, :pic, "
                  ":likes, :safecam, :shieldcam, :banned, :lang)");
    bindAccount(query, account, passwordHash);
    // A row that another connection adds after the lookups still hits the unique columns, and
    // comes back as Failed instead of a Taken value.
    if (!query.exec()) {
        *error = query.lastError().text();
        return Added::Failed;
    }
    return Added::Ok;
}

QString AccountStore::put(const Account& account, const QByteArray& passwordHash) {
    QSqlQuery query(m_db);
    query.prepare("INSERT INTO accounts (email, name, gender, password_hash, pic_url, likes, "
                  "safecam, shieldcam, banned, lang) VALUES (:email, :name, :gender, :hash, :pic, "
                  ":likes, :safecam, :shieldcam, :banned, :lang) "
                  "ON CONFLICT (email) DO UPDATE SET name = excluded.name, "
                  "gender = excluded.gender, password_hash = excluded.password_hash, "
                  "pic_url = excluded.pic_url, likes = excluded.likes, "
                  "safecam = excluded.safecam, shieldcam = excluded.shieldcam, "
                  "banned = excluded.banned, lang = excluded.lang");
    bindAccount(query, account, passwordHash);
    if (!query.exec())
        return query.lastError().text();
    return {};
}

std::optional<AccountStore::Found> AccountStore::find(const QString& email, QString* error) {
    QSqlQuery query(m_db);
    query.prepare("SELECT email, name, gender, pic_url, likes, safecam, shieldcam, banned, lang, "
                  "password_hash FROM accounts WHERE email = ?");
    query.addBindValue(email);
    if (!query.exec()) {
        *error = query.lastError().text();
        return std::nullopt;
    }
    // No match leaves *error untouched, unlike the failure above.
    if (!query.next())
        return std::nullopt;
    Found found;
    // Values are read by position, so the order here must follow the column list of the SELECT.
    Account& a = found.account;
    a.email = query.value(0).toString();
    a.name = query.value(1).toString();
    a.gender = query.value(2).toString();
    a.picUrl = query.value(3).toString();
    a.likes = query.value(4).toInt();
    a.safeCam = query.value(5).toBool();
    a.shieldCam = query.value(6).toBool();
    a.banned = query.value(7).toBool();
    a.lang = query.value(8).toString();
    found.passwordHash = query.value(9).toString().toLatin1();
    return found;
}

bool AccountStore::setPasswordHash(const QString& email, const QByteArray& passwordHash,
                                   QString* error) {
    QSqlQuery query(m_db);
    query.prepare("UPDATE accounts SET password_hash = ? WHERE email = ?");
    query.addBindValue(QString::fromLatin1(passwordHash));
    query.addBindValue(email);
    if (!query.exec()) {
        *error = query.lastError().text();
        return false;
    }
    // SQLite counts the rows that matched, even if the new value equals the old one, so false
    // without an error means that the address is unknown.
    return query.numRowsAffected() > 0;
}

// The name column is unique, so at most one row changes. picUrl is bound without text(), so it
// must not be a null QString, which the NOT NULL column would refuse.
bool AccountStore::setPublicValues(const QString& name, const QString& picUrl, int likes,
                                   QString* error) {
    QSqlQuery query(m_db);
    query.prepare("UPDATE accounts SET pic_url = ?, likes = ? WHERE name = ?");
    query.addBindValue(picUrl);
    query.addBindValue(likes);
    query.addBindValue(name);
    if (!query.exec()) {
        *error = query.lastError().text();
        return false;
    }
    return query.numRowsAffected() > 0;
}

std::optional<QString> AccountStore::pictureUrlOf(const QString& name, QString* error) {
    QSqlQuery query(m_db);
    query.prepare("SELECT pic_url FROM accounts WHERE name = ?");
    query.addBindValue(name);
    if (!query.exec()) {
        *error = query.lastError().text();
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    // An account with an empty picture address gives an empty string, which is not the same as
    // nullopt.
    return query.value(0).toString();
}

QStringList AccountStore::pictureUrls(QString* error) {
    QSqlQuery query(m_db);
    QStringList urls;
    // An empty list can also mean an empty table; *error tells the two apart. Accounts that share
    // an address each contribute it, so the list may hold duplicates.
    if (!query.exec("SELECT pic_url FROM accounts")) {
        *error = query.lastError().text();
        return urls;
    }
    while (query.next())
        urls << query.value(0).toString();
    return urls;
}

// Equal likes are ordered by name, ignoring ASCII case, which keeps the list stable between calls.
// Banned accounts are included and use up places within limit: with limit 10 and three banned
// among the top ten, seven others come back. SQLite takes a negative limit as no limit.
QList<Account> AccountStore::mostLiked(const QString& gender, int limit, QString* error) {
    QSqlQuery query(m_db);
    query.prepare(
        "SELECT name, gender, pic_url, likes, banned FROM accounts WHERE gender = :gender "
        "ORDER BY likes DESC, name LIMIT :limit");
    query.bindValue(":gender", gender);
    query.bindValue(":limit", limit);
    QList<Account> accounts;
    if (!query.exec()) {
        *error = query.lastError().text();
        return accounts;
    }
    while (query.next()) {
        // Only the selected columns are filled; email, lang and the camera flags keep their
        // defaults, so these entries are not fit to be passed to put.
        Account a;
        a.name = query.value(0).toString();
        a.gender = query.value(1).toString();
        a.picUrl = query.value(2).toString();
        a.likes = query.value(3).toInt();
        a.banned = query.value(4).toBool();
        accounts.append(a);
    }
    return accounts;
}
