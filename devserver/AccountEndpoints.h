#pragma once

#include "AccountSeed.h"
#include "AccountStore.h"
#include "Outbox.h"
#include "WebHost.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class BoundedWorkers;

// login.php, register.php, reset.php and updateuser.php under the web root (the client's
// regPHP). Registration and reset never show a password in the answer: a
// generated one goes to the outbox, as a real host would mail it.
//
// login.php      POST user_email, user_password, user_lang
//   success      login=1&UserName=..&gender=..&picurl=..&likes=N&safecam=true|false
//                &shieldcam=true|false (values percent-encoded)
//   failure      login=0&error=wrongpassword | Banned Account | a message
//                (a banned account is told so only with the right password)
// register.php   POST user_name, user_gender, user_email, user_lang
//                -> "SUCCESS" or a message
// reset.php      POST user_email, user_lang -> "fail" (no such account) or "OK"
// updateuser.php POST user_name, user_picurl (http or https), user_likes (0 or more)
//                -> "OK", "fail" (no such account) or a message; stores the
//                picture and count that login.php answers from then on
class AccountEndpoints : public std::enable_shared_from_this<AccountEndpoints> {
public:
    explicit AccountEndpoints(const QString& dataDir);
    ~AccountEndpoints();

    // Opens the database in the data folder. Returns an error message, empty on success.
    QString open();
    // Returns an error message, empty on success.
    QString seed(const AccountSeed& seed);
    // The handlers keep this object alive as long as the host.
    void install(WebHost& host);
    // Told the address an account showed before updateuser.php named another.
    void setPictureReleased(std::function<void(const QString& url)> released);
    // Every account's picture address.
    QStringList pictureUrls();

    // The database file in a data folder.
    static QString databaseFile(const QString& dataDir);
    // A form-encoded body; a repeated field keeps its first value.
    using Form = QHash<QString, QString>;
    static Form readForm(const QHttpServerRequest& request);

private:
    // Each answers once its password hash, made on a worker thread, is done.
    using Handler = void (AccountEndpoints::*)(const Form&, const WebHost::Answer&);
    void login(const Form& form, const WebHost::Answer& answer);
    void registerAccount(const Form& form, const WebHost::Answer& answer);
    void reset(const Form& form, const WebHost::Answer& answer);
    void updateUser(const Form& form, const WebHost::Answer& answer);
    WebHost::Reply addAccount(const Account& account, const QByteArray& password,
                              const QByteArray& hash);
    WebHost::Reply replacePassword(const Account& account, const QByteArray& password,
                                   const QByteArray& hash);
    QString mailPassword(const Account& account, const QByteArray& password, const QString& subject,
                         const QString& greeting);

    QString m_dataDir;
    AccountStore m_store;
    Outbox m_outbox;
    std::unique_ptr<BoundedWorkers> m_workers;
    std::function<void(const QString& url)> m_pictureReleased;
};
