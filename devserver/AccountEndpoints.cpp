/*
 * Serves the account requests of the client: login, registration, password reset and changes of
 * the public values. install() binds the four paths, and each request goes through readForm() to
 * its handler. Handlers that need a password hash look up or check what they can first, then hand
 * the hashing to a bounded worker pool and answer from its callback, after the handler itself has
 * returned. open() must succeed before accounts are seeded or requests served, as it starts
 * libsodium and opens the store that they share.
 */
#include "AccountEndpoints.h"

#include "AccountRules.h"
#include "BoundedWorkers.h"
#include "BuildSettings.h"
#include "ControlState.h"
#include "Passwords.h"

#include <QByteArrayList>
#include <QDir>
#include <QUrl>

namespace {
using Status = WebHost::Status;

// The answer the client decodes as URL-encoded variables. Spaces become
// %20, never "+", so a decoder that does not know the form convention
// reads the same text.
QByteArray variables(const QList<QPair<const char*, QString>>& pairs) {
    QByteArrayList parts;
    // Encoding also covers & and = inside a value, so a name or error text cannot split a pair:
    // "a&b" goes out as a%26b.
    for (const auto& [name, value] : pairs)
        parts << QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
    return parts.join('&');
}

// Login, registration and reset all take the address from here, so they look up and store the same
// normalised form.
QString emailOf(const QHash<QString, QString>& form) {
    return AccountRules::normalisedEmail(form.value("user_email"));
}

QString flag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

WebHost::Reply text(const QString& body, Status status = Status::Ok) {
    return {status, "text/plain", body.toUtf8()};
}

// The cause goes to the log only; the client gets a fixed text and status 500.
WebHost::Reply storeFailure(const QString& what, const QString& error) {
    qWarning().noquote() << what << "failed:" << error;
    return text(QStringLiteral("The server could not do this now, try again later"),
                Status::InternalServerError);
}

// Sent when the pool takes no more work; status 503 tells the client that a retry can succeed.
WebHost::Reply busy() {
    return text(QStringLiteral("The server is busy, try again in a moment"),
                Status::ServiceUnavailable);
}

// What updateuser.php may store: a web address for the picture and a
// count that fits the column.
QString publicValuesProblem(const QString& picUrl, const QString& likes) {
    // Strict parsing rejects malformed addresses instead of repairing them, and the host check
    // refuses forms such as "http:".
    const QUrl url(picUrl, QUrl::StrictMode);
    if (picUrl.size() > 2048 || !url.isValid() || url.host().isEmpty() ||
        (url.scheme() != "http" && url.scheme() != "https"))
        return QStringLiteral("The picture address is not a web address");
    bool isNumber = false;
    // toInt() also fails past the int range, so 3000000000 is refused just as "-1" and "ten" are.
    // An empty result means both values may be stored.
    const int count = likes.toInt(&isNumber);
    if (!isNumber || count < 0)
        return QStringLiteral("The like count is not a number of zero or more");
    return {};
}

// Hashing runs a few at a time, each with 64 MiB; a flood of requests
// waits in a short queue and is refused past it.
constexpr int hashingThreads = 2;
constexpr int maxWaitingHashes = 64;
} // namespace

AccountEndpoints::AccountEndpoints(const QString& dataDir)
    : m_dataDir(dataDir)
    , m_outbox(dataDir)
    , m_workers(std::make_unique<BoundedWorkers>(hashingThreads, maxWaitingHashes)) {}

// Defined here, where the worker pool's full type is known for its deletion.
AccountEndpoints::~AccountEndpoints() = default;

QString AccountEndpoints::open() {
    if (!Passwords::initialise())
        return QStringLiteral("libsodium cannot start");
    return m_store.open(databaseFile(m_dataDir));
}

QString AccountEndpoints::databaseFile(const QString& dataDir) {
    return QDir(dataDir).filePath("accounts.sqlite");
}

// Hashes in the calling thread, not in the pool, so the account is stored when this returns. An
// empty result is success; an error names the account it concerns.
QString AccountEndpoints::seed(const AccountSeed& seed) {
    const QByteArray hash = Passwords::hash(seed.password);
    if (hash.isEmpty())
        return QStringLiteral("cannot hash the password of %1").arg(seed.account.email);
    const QString error = m_store.put(seed.account, hash);
    if (!error.isEmpty())
        return QStringLiteral("cannot seed %1: %2").arg(seed.account.email, error);
    qInfo().noquote() << "seeded account" << seed.account.name << seed.account.email;
    return {};
}

void AccountEndpoints::install(WebHost& host) {
    // The object must already be owned by a shared_ptr, so this cannot be called from a
    // constructor. Each handler keeps a reference, so the endpoints live at least as long as the
    // handlers do.
    const auto self = shared_from_this();
    const auto add = [&](const char* path, Handler handler) {
        host.addAsyncHandler(
            path, WebHost::Method::Post, "text/plain",
            [self, handler](const QHttpServerRequest& request, const WebHost::Answer& answer) {
                (self.get()->*handler)(readForm(request), answer);
            });
    };
    add("login.php", &AccountEndpoints::login);
    add("register.php", &AccountEndpoints::registerAccount);
    add("reset.php", &AccountEndpoints::reset);
    add("updateuser.php", &AccountEndpoints::updateUser);
}

AccountEndpoints::Form AccountEndpoints::readForm(const QHttpServerRequest& request) {
    Form form;
    for (const auto& [name, value] : ControlState::parseForm(request.body())) {
        // The first value of a repeated name wins: "a=1&a=2" reads as 1. A missing name later
        // reads as an empty string, which the handlers treat like an empty field.
        if (!form.contains(name))
            form.insert(name, QString::fromUtf8(value));
    }
    return form;
}

// A refusal is a normal answer with status 200 and login=0, which the client decodes like a
// success. Only a failing store and a full queue answer with an error status.
void AccountEndpoints::login(const Form& form, const WebHost::Answer& answer) {
    const QString email = emailOf(form);
    const QByteArray password = form.value("user_password").toUtf8();
    const auto refuse = [](const QString& error) {
        return WebHost::Reply{Status::Ok, "text/plain",
                              variables({{"login", "0"}, {"error", error}})};
    };
    if (email.isEmpty() || password.isEmpty())
        return answer(refuse(QStringLiteral("Enter your e-mail address and password")));

    QString error;
    const auto found = m_store.find(email, &error);
    // The error text separates a failed lookup from an unknown address, as both come back without
    // an account.
    if (!error.isEmpty())
        return answer(storeFailure("login", error));
    if (!found)
        return answer(refuse(QStringLiteral("No account uses this e-mail address")));

    // Copies for the two lambdas below, which run after this function and its lookup result are
    // gone.
    const QByteArray stored = found->passwordHash;
    const Account a = found->account;
    const bool queued =
        m_workers->run<bool>([stored, password] { return Passwords::matches(stored, password); },
                             [a, answer, refuse](bool matches) {
                                 if (!matches)
                                     return answer(refuse(QStringLiteral("wrongpassword")));
                                 // Checked after the password, so only someone who knows it learns
                                 // that the account is banned.
                                 if (a.banned)
                                     return answer(refuse(QStringLiteral("Banned Account")));
                                 qInfo().noquote() << "login of" << a.name;
                                 answer({Status::Ok, "text/plain",
                                         variables({{"login", "1"},
                                                    {"UserName", a.name},
                                                    {"gender", a.gender},
                                                    {"picurl", a.picUrl},
                                                    {"likes", QString::number(a.likes)},
                                                    {"safecam", flag(a.safeCam)},
                                                    {"shieldcam", flag(a.shieldCam)}})});
                             });
    // Work that was refused never reaches the callback, so the answer has to be given here or the
    // request would stay open.
    if (!queued)
        answer(busy());
}

void AccountEndpoints::registerAccount(const Form& form, const WebHost::Answer& answer) {
    Account account;
    account.name = form.value("user_name");
    account.gender = form.value("user_gender");
    account.email = emailOf(form);
    // Cut to eight characters, not refused: the language is the one field stored without a check
    // of its own.
    account.lang = form.value("user_lang").left(8);
    account.picUrl = QString::fromUtf8(BuildSettings::guestPicUrl);

    // The first problem found is the whole answer, in the order name, address, look-alike letters,
    // gender. The look-alike check gets the address as typed, the one before it the normalised
    // form. All this comes before hashing, so a bad form costs no place in the queue.
    for (const QString& problem :
         {AccountRules::nameProblem(account.name), AccountRules::emailProblem(account.email),
          AccountRules::lookAlikeProblem(form.value("user_email")),
          AccountRules::genderProblem(account.gender)}) {
        if (!problem.isEmpty())
            return answer(text(problem));
    }

    // The server makes the password; the user receives it by mail, never in the answer.
    const QByteArray password = Passwords::generate();
    const bool queued =
        m_workers->run<QByteArray>([password] { return Passwords::hash(password); },
                                   [this, account, password, answer](const QByteArray& hash) {
                                       answer(addAccount(account, password, hash));
                                   });
    if (!queued)
        answer(busy());
}

WebHost::Reply AccountEndpoints::addAccount(const Account& account, const QByteArray& password,
                                            const QByteArray& hash) {
    if (hash.isEmpty())
        return storeFailure("register", "hashing");
    QString error;
    // Clashes of name or address show up only here, from the store itself, after the hash has been
    // made. Both are answered with status 200 and a text for the user.
    switch (m_store.add(account, hash, &error)) {
    case AccountStore::Added::NameTaken:
        return text(QStringLiteral("The name %1 is taken, choose another").arg(account.name));
    case AccountStore::Added::EmailTaken:
        return text(QStringLiteral("An account with this e-mail address exists; reset its password "
                                   "to get a new one"));
    case AccountStore::Added::Failed:
        return storeFailure("register", error);
    case AccountStore::Added::Ok:
        break;
    }
    // The account is already stored at this point. If the mail fails it stays, and a new attempt
    // to register it is refused as taken; a reset then gives it another password.
    error = mailPassword(account, password, QStringLiteral("Your Brizzolan password"),
                         QStringLiteral("welcome to Brizzolan."));
    if (!error.isEmpty())
        return storeFailure("register mail", error);
    qInfo().noquote() << "registered" << account.name << account.email;
    // Problems also come with status 200, so this exact word is what tells success from a message.
    return text(QStringLiteral("SUCCESS"));
}

void AccountEndpoints::reset(const Form& form, const WebHost::Answer& answer) {
    const QString email = emailOf(form);
    if (email.isEmpty())
        return answer(text(QStringLiteral("fail")));
    QString error;
    const auto found = m_store.find(email, &error);
    if (!error.isEmpty())
        return answer(storeFailure("reset", error));
    // An unknown address gets the same "fail" as an empty one.
    if (!found)
        return answer(text(QStringLiteral("fail")));

    const QByteArray password = Passwords::generate();
    // Copied for the callback, which needs the name for the greeting and the address for the store
    // and the mail.
    const Account account = found->account;
    const bool queued =
        m_workers->run<QByteArray>([password] { return Passwords::hash(password); },
                                   [this, account, password, answer](const QByteArray& hash) {
                                       answer(replacePassword(account, password, hash));
                                   });
    if (!queued)
        answer(busy());
}

WebHost::Reply AccountEndpoints::replacePassword(const Account& account, const QByteArray& password,
                                                 const QByteArray& hash) {
    // An empty hash means hashing failed; stopping here leaves the old password in force.
    if (hash.isEmpty())
        return storeFailure("reset", "hashing");
    QString error;
    if (!m_store.setPasswordHash(account.email, hash, &error))
        return storeFailure("reset", error);
    // Mailed only after the new hash is stored, so the password in the mail is one that login
    // already accepts.
    error = mailPassword(account, password, QStringLiteral("Your new Brizzolan password"),
                         QStringLiteral("your password has been reset."));
    if (!error.isEmpty())
        return storeFailure("reset mail", error);
    return text(QStringLiteral("OK"));
}

QString AccountEndpoints::mailPassword(const Account& account, const QByteArray& password,
                                       const QString& subject, const QString& greeting) {
    // A single arg() call fills all three places in one pass, so a name that contains "%3" is
    // printed as it is and does not pull in the password.
    const QString body = QStringLiteral("Hello %1,\n\n%2 Sign in with this e-mail address and the "
                                        "password\n\n    %3\n")
                             .arg(account.name, greeting, QString::fromLatin1(password));
    return m_outbox.send(account.email, subject, body, password);
}

// The request names its account and nothing proves it is that user's; the
// dev host stores it as the service's host does, and only well-formed values.
void AccountEndpoints::updateUser(const Form& form, const WebHost::Answer& answer) {
    const QString picUrl = form.value("user_picurl");
    const QString likes = form.value("user_likes");
    // Checked first, so the toInt() below cannot fail and nothing is written for a bad value.
    const QString problem = publicValuesProblem(picUrl, likes);
    if (!problem.isEmpty())
        return answer(text(problem));
    QString error;
    // Has to be read before setPublicValues() overwrites it; afterwards the old address is lost.
    const std::optional<QString> previous = m_store.pictureUrlOf(form.value("user_name"), &error);
    if (!m_store.setPublicValues(form.value("user_name"), picUrl, likes.toInt(), &error)) {
        // False without an error text means that nothing failed in the store but no values were
        // set, which the client sees as "fail".
        return answer(error.isEmpty() ? text(QStringLiteral("fail"))
                                      : storeFailure("updateuser", error));
    }
    qInfo().noquote() << "updated" << form.value("user_name") << "likes" << likes;
    // The old picture is released only after the new address is stored and only if it differs, so
    // an update of the likes alone leaves the picture in use.
    if (previous && *previous != picUrl && m_pictureReleased)
        m_pictureReleased(*previous);
    answer(text(QStringLiteral("OK")));
}

// Holds one callback; a later call replaces it and an empty function turns it off. It runs before
// the answer to updateuser.php goes out, so slow work in it delays that answer.
void AccountEndpoints::setPictureReleased(std::function<void(const QString& url)> released) {
    m_pictureReleased = std::move(released);
}

// A failed read is only logged: the caller gets the list as the store returned it, with no sign of
// the error.
QStringList AccountEndpoints::pictureUrls() {
    QString error;
    const QStringList urls = m_store.pictureUrls(&error);
    if (!error.isEmpty())
        qWarning().noquote() << "picture addresses unreadable:" << error;
    return urls;
}
