/*
 * Runs a real DevStack server process and checks its account scripts over HTTP: login, profile
 * update, registration and password reset. One stack, started with a fixed set of seeded accounts,
 * serves nearly the whole class, so accounts made or changed by one test are still there for the
 * next. Requests go out as form posts, answers are decoded into form variables and compared as a
 * whole, and mails are read back from the outbox in the data folder, which is how a test learns a
 * generated password. Tests that need other start options or a restart run a stack of their own.
 */
#include "support/DevStack.h"
#include "support/FormAnswer.h"

#include "BuildSettings.h"

#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// Expected picture for an account that has none of its own, taken from the build settings rather
// than written out here, so a changed setting does not break the comparisons.
const QString guestPic = QString::fromUtf8(BuildSettings::guestPicUrl);
// Holds a space, "?", "&", "=" and "+", which have a meaning of their own in a form answer: a bare
// "&" would cut the value short and a bare "+" would read as a space. It also contains colons, so
// a seed that carries it checks that the flags field is not split at further colons. It must stay
// free of commas, which separate flags, and must be defined before the seeds that use it.
const QString oddPic = QStringLiteral("http://127.0.0.1:8480/pics/a b.png?size=2&v=1+1");

// Every account the tests start with: EMAIL:PASSWORD:NAME:GENDER[:FLAGS].
const QStringList seeds = {
    "safe@brizzolan.test:safe-pass1:@SafeCam1:female:safecam,likes=7",
    "plain@brizzolan.test:plain-pass1:@Plain01:male:shieldcam",
    "banned@brizzolan.test:banned-pass1:@Banned01:male:banned",
    "pic@brizzolan.test:pic-pass1:@Pic(1){x}$:female:pic=" + oddPic,
    "o'hara@brizzolan.test:it's' OR '1'='1:@OHara01:female",
    "reset@brizzolan.test:reset-pass1:@Reset01:male:likes=2,safecam",
    "abxcd@brizzolan.test:abx-pass1:@abXcd:male",
    "update@brizzolan.test:update-pass1:@Update01:male",
};

// Builds the complete answer to a successful login. Tests compare it with the whole decoded reply,
// so a missing, extra or differently spelled variable fails them. Numbers and flags are text here,
// as on the wire: 7 likes and safecam on become "7" and "true".
FormVariables loggedIn(const QString& name, const QString& gender, const QString& pic, int likes,
                       bool safeCam, bool shieldCam) {
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    return {{"login", "1"},
            {"UserName", name},
            {"gender", gender},
            {"picurl", pic},
            {"likes", QString::number(likes)},
            {"safecam", flag(safeCam)},
            {"shieldcam", flag(shieldCam)}};
}

// Builds the complete answer to a refused login. As the comparison covers the whole answer, a
// refusal that also gave away account data such as the name would fail.
FormVariables refused(const QString& error) {
    return {{"login", "0"}, {"error", error}};
}

// Repeats the option before each account, so two accounts A and B give four arguments:
// --seed-account A --seed-account B. An empty list gives no arguments.
QStringList seedArguments(const QStringList& accounts) {
    QStringList arguments;
    for (const QString& account : accounts)
        arguments << "--seed-account" << account;
    return arguments;
}
} // namespace

// Qt Test runs the private slots in the order of their declaration, and runs a test once for each
// row of the slot with the same name plus "_data". Since the accounts are shared, a new test
// should use names and addresses no other test registers, and should not change a seeded account
// others log in to.
class TestAccounts : public QObject {
    Q_OBJECT

    QTemporaryDir m_dataDir;
    // Declared after the data folder, so it is destroyed first and the folder is removed when no
    // stack uses it any more.
    std::unique_ptr<DevStack> m_stack;

    // Returns the raw reply, so a test can check the HTTP status apart from the decoded answer.
    DevStack::Reply login(const QString& email, const QString& password) const {
        return m_stack->postForm(
            "login.php", {{"user_email", email}, {"user_password", password}, {"user_lang", "en"}});
    }
    // Turns a status other than 200 into a single "status" variable. A failed comparison then
    // shows, for example, status 500 instead of the remains of an error page, and such a reply can
    // never equal a login answer.
    FormVariables loginVariables(const QString& email, const QString& password) const {
        const DevStack::Reply reply = login(email, password);
        return reply.status == 200 ? decodeFormAnswer(reply.body)
                                   : FormVariables{{"status", QString::number(reply.status)}};
    }
    // Reads the mails afresh on each call. Tests take the count before and after a request to tell
    // whether it sent a mail.
    QList<QJsonObject> outbox() const { return DevStack::outbox(m_dataDir.path()); }

private slots:
    // The seeds go in as start arguments, so the accounts exist before the first request. A
    // failure here keeps the tests from running.
    void initTestCase() {
        QVERIFY(m_dataDir.isValid());
        m_stack = std::make_unique<DevStack>(
            QStringList{"--no-media", "--data-dir", m_dataDir.path()} + seedArguments(seeds));
        QVERIFY2(m_stack->start(), qPrintable(m_stack->errorString()));
    }

    void cleanupTestCase() { QVERIFY(m_stack->stop()); }

    // Rows come in three groups: accepted logins, refusals of known addresses, and addresses that
    // must not be found. The refusal texts are compared exactly, so a reworded message has to be
    // changed here too.
    void loginAnswers_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<FormVariables>("expected");

        const FormVariables safe = loggedIn("@SafeCam1", "female", guestPic, 7, true, false);
        const FormVariables unknown = refused("No account uses this e-mail address");
        QTest::newRow("safecam and likes") << "safe@brizzolan.test"
                                           << "safe-pass1" << safe;
        QTest::newRow("shield without safecam")
            << "plain@brizzolan.test"
            << "plain-pass1" << loggedIn("@Plain01", "male", guestPic, 0, false, true);
        QTest::newRow("picture address and name need encoding")
            << "pic@brizzolan.test"
            << "pic-pass1" << loggedIn("@Pic(1){x}$", "female", oddPic, 0, false, false);
        // Letter case does not matter in the address, though it does in the password, as a later
        // row shows.
        QTest::newRow("e-mail in other letter case") << "SAFE@Brizzolan.TEST"
                                                     << "safe-pass1" << safe;
        // The odd password is this account's real one. Quotes must be taken literally in both
        // fields, neither breaking the query nor being stripped.
        QTest::newRow("quote in e-mail, SQL in password")
            << "o'hara@brizzolan.test"
            << "it's' OR '1'='1" << loggedIn("@OHara01", "female", guestPic, 0, false, false);
        QTest::newRow("banned") << "banned@brizzolan.test"
                                << "banned-pass1" << refused("Banned Account");
        // The password is checked before the ban, so someone who does not know it is not told that
        // the account is banned.
        QTest::newRow("banned, wrong password") << "banned@brizzolan.test"
                                                << "guess" << refused("wrongpassword");
        QTest::newRow("wrong password") << "safe@brizzolan.test"
                                        << "safe-pass2" << refused("wrongpassword");
        QTest::newRow("password in other letter case") << "safe@brizzolan.test"
                                                       << "Safe-pass1" << refused("wrongpassword");
        QTest::newRow("password as SQL") << "safe@brizzolan.test"
                                         << "' OR '1'='1" << refused("wrongpassword");
        QTest::newRow("unknown e-mail") << "nobody@brizzolan.test"
                                        << "safe-pass1" << unknown;
        QTest::newRow("e-mail as SQL") << "' OR '1'='1' --"
                                       << "safe-pass1" << unknown;
        // As an SQL LIKE pattern this would match every seeded address, and "saf_" in the next row
        // would match "safe". Both must be compared as plain text and so find no account.
        QTest::newRow("e-mail with % wildcard") << "%@brizzolan.test"
                                                << "safe-pass1" << unknown;
        QTest::newRow("e-mail with _ wildcard") << "saf_@brizzolan.test"
                                                << "safe-pass1" << unknown;
        // An empty password gets a message of its own and is not treated as a wrong one, although
        // the address is known.
        QTest::newRow("no password") << "safe@brizzolan.test"
                                     << "" << refused("Enter your e-mail address and password");
    }
    // Refused logins answer with status 200 as well; the outcome is in the "login" variable of the
    // body.
    void loginAnswers() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(FormVariables, expected);
        const DevStack::Reply reply = login(email, password);
        QCOMPARE(reply.status, 200);
        QCOMPARE(decodeFormAnswer(reply.body), expected);
    }

    // What updateuser.php stores is what login.php answers next; refused
    // values leave the account as it was.
    void updateUserStores_data() {
        // The "answer" column is the plain body text, not form variables, and "stored" says
        // whether the next login must show the new values or the old ones.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pic");
        QTest::addColumn<QString>("likes");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("stored");
        const QString pic = "http://127.0.0.1:8480/pics/new.jpg";
        QTest::newRow("stored") << "@Update01" << pic << "12"
                                << "OK" << true;
        // The name is matched without regard to case, but the account keeps its own spelling: the
        // login afterwards must still say "@Update01". The count 0 checks the lowest allowed
        // value.
        QTest::newRow("name in other letter case") << "@update01" << pic << "0"
                                                   << "OK" << true;
        // The picture address already contains "%20" and must come back just so, neither decoded
        // nor encoded a second time.
        QTest::newRow("https picture") << "@Update01"
                                       << "https://pics.example/a%20b.jpg?x=1"
                                       << "3"
                                       << "OK" << true;
        QTest::newRow("unknown name") << "@Nobody01" << pic << "12"
                                      << "fail" << false;
        QTest::newRow("name as SQL") << "' OR '1'='1" << pic << "12"
                                     << "fail" << false;
        QTest::newRow("script address") << "@Update01"
                                        << "javascript:alert(1)"
                                        << "12"
                                        << "The picture address is not a web address" << false;
        // An empty address is refused like any other that is not a web address; it does not bring
        // back the guest picture.
        QTest::newRow("no picture") << "@Update01"
                                    << ""
                                    << "12"
                                    << "The picture address is not a web address" << false;
        QTest::newRow("negative count")
            << "@Update01" << pic << "-1"
            << "The like count is not a number of zero or more" << false;
        // Leading digits are not enough: a lenient parse would store 12 here.
        QTest::newRow("count not a number")
            << "@Update01" << pic << "12x"
            << "The like count is not a number of zero or more" << false;
        // The value is all digits but above 2147483647, the largest 32-bit signed integer, so it
        // must be refused rather than wrapped or cut.
        QTest::newRow("count too big") << "@Update01" << pic << "99999999999"
                                       << "The like count is not a number of zero or more" << false;
    }
    void updateUserStores() {
        QFETCH(QString, name);
        QFETCH(QString, pic);
        QFETCH(QString, likes);
        QFETCH(QString, answer);
        QFETCH(bool, stored);
        const auto update = [this](const QString& n, const QString& p, const QString& l) {
            return m_stack->postForm("updateuser.php",
                                     {{"user_name", n}, {"user_picurl", p}, {"user_likes", l}});
        };
        // The rows share one account, so each starts by putting it into a known state: guest
        // picture and 1 like. Without this, a refused row would find whatever the row before had
        // stored, such as 12 likes.
        QCOMPARE(update("@Update01", guestPic, "1").body, QByteArray("OK"));

        const DevStack::Reply reply = update(name, pic, likes);
        QCOMPARE(reply.status, 200);
        QCOMPARE(QString::fromUtf8(reply.body), answer);
        // Reads the result back through a login. After a refusal both values must be the starting
        // ones, which also shows that a valid picture is not stored when the count beside it is
        // bad. Name, gender and flags must stay the same either way.
        QCOMPARE(loginVariables("update@brizzolan.test", "update-pass1"),
                 loggedIn("@Update01", "male", stored ? pic : guestPic, stored ? likes.toInt() : 1,
                          false, false));
    }

    // The address and password in the query are correct, so the refusal can only come from the
    // request method.
    void loginIsPostOnly() {
        const DevStack::Reply reply =
            m_stack->get("login.php?user_email=safe@brizzolan.test&user_password=safe-pass1");
        QCOMPARE(reply.status, 405);
        QVERIFY(!reply.body.contains("login=1"));
    }

    // Accepted rows leave their accounts behind for the rest of the run, so their names and
    // addresses must be unused elsewhere in this class. In refused rows the other fields are valid
    // and free, so that the field named by the row is what causes the refusal; the row with
    // nothing filled in is the exception.
    void registerAnswers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("gender");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("plain") << "@Newbie1"
                               << "newbie1@brizzolan.test"
                               << "male" << true;
        // All the punctuation used here is allowed in a name, next to letters of both cases and
        // digits: 14 characters after the "@".
        QTest::newRow("every name character, female") << "@a~!$#_(){}[]Z9"
                                                      << "chars@brizzolan.test"
                                                      << "female" << true;
        // The seeded "@abXcd" exists for this row. As a LIKE pattern "@ab_cd" would match it and
        // the name would wrongly count as taken.
        QTest::newRow("_ is no wildcard for a taken name") << "@ab_cd"
                                                           << "abcd@brizzolan.test"
                                                           << "male" << true;
        QTest::newRow("quote in e-mail") << "@DArcy01"
                                         << "d'arcy@brizzolan.test"
                                         << "female" << true;
        QTest::newRow("name taken, other case") << "@safecam1"
                                                << "other1@brizzolan.test"
                                                << "male" << false;
        QTest::newRow("e-mail taken, other case") << "@Another1"
                                                  << "Safe@brizzolan.test"
                                                  << "male" << false;
        QTest::newRow("name without @") << "Newbie2"
                                        << "newbie2@brizzolan.test"
                                        << "male" << false;
        // The lengths in this row and in the one with sixteen characters leave out the leading
        // "@": four is too short and sixteen too long.
        QTest::newRow("four characters") << "@abcd"
                                         << "short@brizzolan.test"
                                         << "male" << false;
        QTest::newRow("sixteen characters") << "@abcdefghijklmnop"
                                            << "long@brizzolan.test"
                                            << "male" << false;
        QTest::newRow("quote in name") << "@O'Hara2"
                                       << "ohara2@brizzolan.test"
                                       << "female" << false;
        QTest::newRow("other gender") << "@Newbie3"
                                      << "newbie3@brizzolan.test"
                                      << "other" << false;
        QTest::newRow("e-mail without domain") << "@Newbie4"
                                               << "newbie4@"
                                               << "male" << false;
        QTest::newRow("nothing filled in") << ""
                                           << ""
                                           << "" << false;
    }
    // Follows a registration through to the first login: post the form, find the mail in the
    // outbox, take the password from it and log in with it.
    void registerAnswers() {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, gender);
        QFETCH(bool, accepted);

        const qsizetype mailsBefore = outbox().size();
        const DevStack::Reply reply = m_stack->postForm("register.php", {{"user_name", name},
                                                                         {"user_gender", gender},
                                                                         {"user_email", email},
                                                                         {"user_lang", "it"}});
        QCOMPARE(reply.status, 200);
        const QList<QJsonObject> mails = outbox();

        if (!accepted) {
            // The exact wording of a refusal is left open here; it must merely not be empty and
            // not be the success word.
            QVERIFY(reply.body != "SUCCESS");
            QVERIFY(!reply.body.trimmed().isEmpty());
            QCOMPARE(mails.size(), mailsBefore);
            // A refusal leaves the existing account as it was.
            QCOMPARE(loginVariables("safe@brizzolan.test", "safe-pass1").value("login"), "1");
            return;
        }
        // Success is the bare word and nothing else, so extra white space or a line break would
        // fail.
        QCOMPARE(reply.body, QByteArray("SUCCESS"));
        QCOMPARE(mails.size(), mailsBefore + 1);
        const QJsonObject mail = mails.last();
        // Compares the recipient with the address as typed, which holds because the accepted rows
        // use addresses that normalising leaves alone. A row with a capital in the domain would
        // fail here.
        QCOMPARE(mail.value("to").toString(), email);
        const QString password = mail.value("password").toString();
        // The password is generated by the server, so the test can check just its length and that
        // the mail text really tells it to the user.
        QVERIFY(password.size() >= 5);
        QVERIFY(mail.value("body").toString().contains(password));
        // A new account starts with the guest picture, no likes and neither flag, and keeps the
        // name in the spelling given.
        QCOMPARE(loginVariables(email, password),
                 loggedIn(name, gender, guestPic, 0, false, false));
    }

    // Each row is a different spelling of the seeded "safe" address, with characters that are
    // invisible or look much the same. Escapes are used because the characters could not be told
    // apart in the source.
    void lookAlikeAddressIsTheSameAccount_data() {
        QTest::addColumn<QString>("email");
        QTest::newRow("no-break space after") << QStringLiteral("safe@brizzolan.test\u00A0");
        QTest::newRow("ideographic space before") << QStringLiteral("\u3000safe@brizzolan.test");
        QTest::newRow("zero-width space after") << QStringLiteral("safe@brizzolan.test\u200B");
        // U+FF53 is the full-width form of "s". The next row does the same in the domain with a
        // capital, U+FF22, so there both the width and the letter case have to be folded.
        QTest::newRow("full-width letter") << QStringLiteral("\uFF53afe@brizzolan.test");
        QTest::newRow("full-width domain") << QStringLiteral("safe@\uFF22RIZZOLAN.test");
        QTest::newRow("tab and newline around") << QStringLiteral("\tsafe@brizzolan.test\r\n");
        QTest::newRow("zero-width space inside") << QStringLiteral("sa\u200Bfe@brizzolan.test");
        QTest::newRow("zero-width joiner inside") << QStringLiteral("sa\u200Dfe@brizzolan.test");
        QTest::newRow("soft hyphen inside") << QStringLiteral("sa\u00ADfe@brizzolan.test");
        QTest::newRow("word joiner inside") << QStringLiteral("safe@brizzo\u2060lan.test");
        QTest::newRow("left-to-right mark inside") << QStringLiteral("saf\u200Ee@brizzolan.test");
        QTest::newRow("variation selector inside") << QStringLiteral("safe\uFE0F@brizzolan.test");
        QTest::newRow("right-to-left mark before") << QStringLiteral("\u200Fsafe@brizzolan.test");
        // A trailing dot marks a fully qualified domain name and leads to the same host, so it
        // must not make a second account.
        QTest::newRow("trailing dot of the domain") << QStringLiteral("safe@brizzolan.test.");
    }
    // Checks both directions: the address logs in to the existing account, and it cannot be used
    // to register another one. Login and registration therefore have to normalise addresses in the
    // same way.
    void lookAlikeAddressIsTheSameAccount() {
        QFETCH(QString, email);
        QCOMPARE(loginVariables(email, "safe-pass1"),
                 loggedIn("@SafeCam1", "female", guestPic, 7, true, false));
        const qsizetype mailsBefore = outbox().size();
        // Name and gender are valid and the name is free, so the address is the one possible
        // reason for the refusal.
        const DevStack::Reply reply =
            m_stack->postForm("register.php", {{"user_name", "@LookAlike"},
                                               {"user_gender", "male"},
                                               {"user_email", email},
                                               {"user_lang", "en"}});
        QVERIFY2(reply.body.startsWith("An account with this e-mail address exists"),
                 reply.body.constData());
        QCOMPARE(outbox().size(), mailsBefore);
    }

    // Unlike the spellings above, these addresses are not folded into another one: they are either
    // refused or accepted as accounts of their own.
    void lookAlikeRegistrationIsRefused_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("refused");
        // U+0430 looks like a Latin "a". No account has the address "safe2", so the refusal comes
        // from the mixed alphabets and not from a clash with an existing account.
        QTest::newRow("Cyrillic a among Latin")
            << QStringLiteral("s\u0430fe2@brizzolan.test") << true;
        QTest::newRow("Greek omicron among Latin")
            << QStringLiteral("r\u03BFbert@brizzolan.test") << true;
        // U+0301 is a combining mark that follows a plain "e". The next row has the accented
        // letter as the single character U+00E9, and that one is accepted.
        QTest::newRow("accent typed as a mark")
            << QStringLiteral("safe\u0301@brizzolan.test") << true;
        QTest::newRow("accented letter as a keyboard types it")
            << QStringLiteral("jos\u00E9@brizzolan.test") << false;
        // One alphabet throughout the part before the "@" is fine, even though the domain is
        // Latin.
        QTest::newRow("all Cyrillic")
            << QStringLiteral("\u0438\u0432\u0430\u043D@brizzolan.test") << false;
        QTest::newRow("plus tag is its own mailbox")
            << QStringLiteral("safe+chat@brizzolan.test") << false;
    }
    void lookAlikeRegistrationIsRefused() {
        QFETCH(QString, email);
        // Hides the helper function of the same name inside this method.
        QFETCH(bool, refused);
        // Static, so it goes on counting from row to row: the names are @Spoof001, @Spoof002 and
        // so on. With one fixed name, the rows after the first accepted one would be refused for
        // the taken name.
        static int next = 0;
        const DevStack::Reply reply = m_stack->postForm(
            "register.php",
            {{"user_name", QStringLiteral("@Spoof%1").arg(++next, 3, 10, QChar('0'))},
             {"user_gender", "male"},
             {"user_email", email},
             {"user_lang", "en"}});
        if (refused)
            QVERIFY2(reply.body.startsWith("This e-mail address looks like another one"),
                     reply.body.constData());
        else
            QCOMPARE(reply.body, QByteArray("SUCCESS"));
    }

    // The domain is folded to plain lower case, with U+FF34 becoming "t", and the outer spaces go.
    // The part before the "@" keeps its capitals in the mail, yet a login in lower case still
    // finds the account.
    void addressIsStoredNormalised() {
        const DevStack::Reply reply = m_stack->postForm(
            "register.php",
            {{"user_name", "@NewLook1"},
             {"user_gender", "female"},
             {"user_email", QStringLiteral("\u3000New.Look@Brizzolan.\uFF34EST\u00A0")},
             {"user_lang", "en"}});
        QCOMPARE(reply.body, QByteArray("SUCCESS"));
        const QJsonObject mail = outbox().last();
        QCOMPARE(mail.value("to").toString(), "New.Look@brizzolan.test");
        QCOMPARE(loginVariables("new.look@brizzolan.test", mail.value("password").toString())
                     .value("UserName"),
                 "@NewLook1");
    }

    // The language field is left out altogether, not sent empty; registration must still succeed.
    void registerWithoutLanguage() {
        const DevStack::Reply reply =
            m_stack->postForm("register.php", {{"user_name", "@NoLang01"},
                                               {"user_gender", "male"},
                                               {"user_email", "nolang@brizzolan.test"}});
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, QByteArray("SUCCESS"));
    }

    void replacedAnswerRunsNoHandler() {
        // Tests of the client replace answers; the account must not be made behind them.
        QVERIFY(m_stack->control({{"body", "register.php"}, {"text", "Try again later"}}));
        const qsizetype mailsBefore = outbox().size();
        const DevStack::Reply reply =
            m_stack->postForm("register.php", {{"user_name", "@Hidden1"},
                                               {"user_gender", "male"},
                                               {"user_email", "hidden@brizzolan.test"},
                                               {"user_lang", "en"}});
        // Done before the checks, because a failing check leaves the method at once and the
        // replaced answer would then spoil the tests that follow. The seeded accounts are still
        // usable afterwards, as the later tests rely on them.
        QVERIFY(m_stack->reset());
        QCOMPARE(reply.body, QByteArray("Try again later"));
        QCOMPARE(outbox().size(), mailsBefore);
        // "No account" rather than "wrongpassword" proves that the address was never registered.
        QCOMPARE(loginVariables("hidden@brizzolan.test", "anything"),
                 refused("No account uses this e-mail address"));
    }

    // Uses a seeded account of its own, because its first password stops working here. The request
    // spells the address with a capital, while the mail must go to the address as seeded.
    void resetMailsANewPassword() {
        const qsizetype mailsBefore = outbox().size();
        const DevStack::Reply reply = m_stack->postForm(
            "reset.php", {{"user_email", "Reset@brizzolan.test"}, {"user_lang", "en"}});
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.body != "fail");

        const QList<QJsonObject> mails = outbox();
        QCOMPARE(mails.size(), mailsBefore + 1);
        QCOMPARE(mails.last().value("to").toString(), "reset@brizzolan.test");
        const QString password = mails.last().value("password").toString();
        QVERIFY(password != "reset-pass1");
        QCOMPARE(loginVariables("reset@brizzolan.test", "reset-pass1"), refused("wrongpassword"));
        // Only the password changed.
        QCOMPARE(loginVariables("reset@brizzolan.test", password),
                 loggedIn("@Reset01", "male", guestPic, 2, true, false));
    }

    // The pattern and SQL rows would match some account if the text were used as more than a plain
    // value, and that account would lose its password.
    void resetOfUnknownAddressFails_data() {
        QTest::addColumn<QString>("email");
        QTest::newRow("unknown") << "nobody@brizzolan.test";
        QTest::newRow("empty") << "";
        QTest::newRow("% wildcard") << "%";
        QTest::newRow("SQL") << "x' OR '1'='1";
    }
    void resetOfUnknownAddressFails() {
        QFETCH(QString, email);
        const qsizetype mailsBefore = outbox().size();
        const DevStack::Reply reply =
            m_stack->postForm("reset.php", {{"user_email", email}, {"user_lang", "en"}});
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, QByteArray("fail"));
        QCOMPARE(outbox().size(), mailsBefore);
        // Stands for the accounts that must be left alone: its password still works.
        QCOMPARE(loginVariables("plain@brizzolan.test", "plain-pass1").value("login"), "1");
    }

    // Runs two stacks one after the other on the same data folder. The registered account must
    // outlast the first one, while the account seeded again must take its new password, gender and
    // flag. The folder is declared first so that it is removed last.
    void accountsSurviveARestartAndSeedsOverwrite() {
        QTemporaryDir dataDir;
        QVERIFY(dataDir.isValid());
        const QStringList base{"--no-media", "--data-dir", dataDir.path()};
        // Declared outside the block because the password is needed after the first stack is gone.
        QString mailed;
        {
            DevStack first(base + seedArguments({"seed@brizzolan.test:first-pass:@Seeded1:male"}));
            QVERIFY2(first.start(), qPrintable(first.errorString()));
            const DevStack::Reply reply =
                first.postForm("register.php", {{"user_name", "@Kept001"},
                                                {"user_gender", "female"},
                                                {"user_email", "kept@brizzolan.test"},
                                                {"user_lang", "en"}});
            QCOMPARE(reply.body, QByteArray("SUCCESS"));
            mailed = DevStack::outbox(dataDir.path()).last().value("password").toString();
            // The first stack has to end before the second opens the same folder.
            QVERIFY(first.stop());
        }
        DevStack second(base +
                        seedArguments({"seed@brizzolan.test:second-pass:@Seeded1:female:safecam"}));
        QVERIFY2(second.start(), qPrintable(second.errorString()));
        // The login helper of the class talks to the shared stack, so this test needs one for its
        // own.
        const auto answer = [&](const QString& email, const QString& password) {
            return decodeFormAnswer(second
                                        .postForm("login.php", {{"user_email", email},
                                                                {"user_password", password},
                                                                {"user_lang", "en"}})
                                        .body);
        };
        QCOMPARE(answer("kept@brizzolan.test", mailed),
                 loggedIn("@Kept001", "female", guestPic, 0, false, false));
        QCOMPARE(answer("seed@brizzolan.test", "first-pass"), refused("wrongpassword"));
        QCOMPARE(answer("seed@brizzolan.test", "second-pass"),
                 loggedIn("@Seeded1", "female", guestPic, 0, true, false));
        QVERIFY(second.stop());
    }

    // Exit code 2 stands for a seed that is malformed in itself, 1 for seeds that are well formed
    // one by one but cannot both be stored.
    void badSeedStopsTheStack_data() {
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("too few fields") << QStringList{"a@brizzolan.test:pw-secret:@Name001"} << 2;
        QTest::newRow("name without @")
            << QStringList{"a@brizzolan.test:pw-secret:Name001:male"} << 2;
        QTest::newRow("bad gender") << QStringList{"a@brizzolan.test:pw-secret:@Name001:x"} << 2;
        QTest::newRow("unknown flag")
            << QStringList{"a@brizzolan.test:pw-secret:@Name001:male:admin"} << 2;
        QTest::newRow("likes not a number")
            << QStringList{"a@brizzolan.test:pw-secret:@Name001:male:likes=many"} << 2;
        QTest::newRow("empty password") << QStringList{"a@brizzolan.test::@Name001:male"} << 2;
        // The two names differ only in letter case, "@Name001" and "@name001", so they count as
        // the same name.
        QTest::newRow("one name, two addresses")
            << QStringList{"a@brizzolan.test:pw-secret:@Name001:male",
                           "b@brizzolan.test:pw-secret:@name001:male"}
            << 1;
    }
    // Runs the program to its end instead of starting a stack, as it must give up before it is
    // ready. The rows with a password share one text, so a single search can show that it was not
    // printed.
    void badSeedStopsTheStack() {
        QFETCH(QStringList, accounts);
        QFETCH(int, exitCode);
        const DevStack::Run run =
            DevStack::run(QStringList{"--no-media", "--web-port", "0"} + seedArguments(accounts));
        QVERIFY(run.finished);
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(!run.standardOutput.startsWith("READY"));
        // The complaint names the account, never its password.
        QVERIFY(!run.standardError.isEmpty());
        QVERIFY2(!run.standardError.contains("pw-secret"), run.standardError.constData());
    }
};

QTEST_GUILESS_MAIN(TestAccounts)
#include "tst_accounts.moc"
