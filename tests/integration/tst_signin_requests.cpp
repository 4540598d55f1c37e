/*
 * Drives the login, register, reset and country requests through the login screen and checks what
 * the user sees, what is stored and what was sent. A test scripts the host's answer first, then
 * opens a LoginScreenRig on that host, triggers the request and waits for an alert, a toast or the
 * way home. The data tables hold one answer rule per row. Rigs that share a data directory stand
 * for later starts on the same device, which is how the tests see what was kept.
 */
#include "DevStack.h"
#include "LoginScreenRig.h"
#include "RegisterRequest.h"
#include "ScriptedWebHost.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSignalSpy>

#include <memory>

using Panel = LoginForm::Panel;
using Pairs = QList<QPair<QString, QString>>;

namespace {
// Upper limit for waiting on an answer; the waits end as soon as their condition holds.
constexpr int answerTimeoutMs = 10000;

const QString networkError = "Network error, check your internet access";
const QString email = "bob@example.org";
// Characters that a careless form encoding would change on the way.
const QString password = "p+ss&w=rd é";

// A profile whose country is already stored. A guest on such a device goes in without a country
// request, as countryIsAskedUntilOneAnswerArrives() shows.
Profile knownCountry(const QString& code = "it") {
    return {.myCountry = "Italy", .myCountryCode = code};
}

// Shared at file level because a Qt message handler is a plain function pointer and cannot capture
// anything. The test that installs it clears the list first.
QStringList s_logged;
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    s_logged.append(message);
}

// Form variables as a host reads them, in order.
Pairs formFields(const QByteArray& body) {
    // The body is split at "&" and "=" while still encoded, so an encoded "%26" or "%3D" inside a
    // password stays part of its value. An empty body would give one pair of empty strings, not an
    // empty list.
    Pairs pairs;
    for (QByteArray pair : body.split('&')) {
        // Must come before the percent decoding: "+" means a space, whereas "%2B" has to end up as
        // a real plus. In the other order "p%2Bss" would turn into "p ss".
        pair.replace('+', ' ');
        const qsizetype eq = pair.indexOf('=');
        pairs.append({QUrl::fromPercentEncoding(pair.left(eq)),
                      QUrl::fromPercentEncoding(pair.mid(eq + 1))});
    }
    return pairs;
}
} // namespace

// The four sign-in requests and every answer rule. Answers are scripted on
// the real dev web host (its body=/fail=/drop= controls), so these tests
// keep running unchanged once it serves the endpoints itself. What the app
// sends, and answers that never come, are seen through ScriptedWebHost.
class TestSignInRequests : public QObject {
    Q_OBJECT

    std::unique_ptr<DevStack> m_stack;

    // how: "fail" (HTTP 500), "drop" (connection closed) or "body" (200 with `body`).
    void answer(const QString& path, const QString& how, const QString& body = {}) {
        // A body needs two entries, the path and the text. For the others `how` is itself the key,
        // as in {"fail": "login.php"}.
        const bool done = how == "body" ? m_stack->control({{"body", path}, {"text", body}})
                                        : m_stack->control({{how, path}});
        // A failure here marks the test as failed but returns only from this helper; the calling
        // test runs on.
        QVERIFY2(done, qPrintable(how + " " + path));
    }
    // Requests that reached the path since the last reset; a path not yet asked for gives 0.
    int requests(const QString& path) const { return m_stack->stats().value(path).toInt(); }

    // Callers add their own columns after these two, and the rows must stream their values in that
    // order.
    static void addAnswerColumns() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("body");
    }
    // The failures every request meets with the same message.
    static void addFailureRows(const QString& shown) {
        // Fits only tables whose columns are exactly how, body and shown. The country test has
        // other columns and so lists these three failures itself.
        QTest::newRow("HTTP 500") << "fail"
                                  << "" << shown;
        QTest::newRow("connection dropped") << "drop"
                                            << "" << shown;
        QTest::newRow("empty body") << "body"
                                    << "" << shown;
    }

private slots:
    void initTestCase() {
        m_stack = std::make_unique<DevStack>(QStringList{"--no-media"});
        QVERIFY2(m_stack->start(), qPrintable(m_stack->errorString()));
    }

    // Runs before every test function and every data row, so that scripted answers and request
    // counts don't carry over.
    void init() { QVERIFY(m_stack->reset()); }

    void loginRefused_data() {
        addAnswerColumns();
        QTest::addColumn<QString>("shown"); // the alert; "wrongPass" stands for its language text
        QTest::newRow("banned") << "body"
                                << "error=Banned+Account"
                                << "Account Banned";
        // The ban wins even though the same answer says login=1. This row writes the space as %20
        // and the one above as "+"; both must be understood.
        QTest::newRow("banned comes first") << "body"
                                            << "login=1&error=Banned%20Account"
                                            << "Account Banned";
        QTest::newRow("wrong password alone") << "body"
                                              << "error=wrongpassword"
                                              << "wrongPass";
        // Has to look the same to the user as the row above: login=0 adds nothing to the error.
        QTest::newRow("wrong password and login 0") << "body"
                                                    << "login=0&error=wrongpassword"
                                                    << "wrongPass";
        QTest::newRow("other error") << "body"
                                     << "login=0&error=Too+many+attempts%21"
                                     << "Too many attempts!";
        QTest::newRow("markup kept as text") << "body"
                                             << "error=%3Cb%3Ebold%3C%2Fb%3E"
                                             << "<b>bold</b>";
        // A readable answer that says nothing useful still raises an alert, with an empty text.
        QTest::newRow("neither login nor error") << "body"
                                                 << "UserName=%40Bob"
                                                 << "";
        // Without any name=value pair the body doesn't count as an answer, so it is reported like
        // a network failure.
        QTest::newRow("not URL-encoded variables")
            << "body"
            << "<html><body>Fatal error</body></html>" << networkError;
        addFailureRows(networkError);
    }

    void loginRefused() {
        QFETCH(QString, how);
        QFETCH(QString, body);
        QFETCH(QString, shown);
        answer("login.php", how, body);
        LoginScreenRig rig;
        QVERIFY(rig.open(knownCountry(), m_stack->webUrl()));
        rig.signIn(email, password);
        // The spinner must already run when signIn() returns, before any answer.
        QVERIFY(rig.screen->regSpinner());
        QTRY_VERIFY_WITH_TIMEOUT(rig.alerts().isShowing(), answerTimeoutMs);

        // Both flags are taken from the raw row value, before "wrongPass" is replaced by its
        // language text below.
        const bool banned = shown == "Account Banned";
        const bool wrongPass = shown == "wrongPass";
        if (wrongPass) {
            shown = rig.text("wrongPass");
        }
        QCOMPARE(rig.alerts().message(), shown);
        const QVariantList buttons = rig.alerts().buttons();
        QCOMPARE(buttons.size(), 1);
        // The alert for a banned account has one button too, but with an empty label.
        QCOMPARE(buttons.first().toMap().value("label").toString(), banned ? "" : "OK");
        // A ban closes the panels and adds a long toast. After any other refusal the login panel
        // is back with its button, ready for another try, and only a wrong password also gives a
        // toast.
        if (banned) {
            QCOMPARE(rig.toast.shown, QStringList{"Account Banned"});
            QCOMPARE(rig.toast.longOnes, QList<bool>{true});
            QCOMPARE(rig.screen->panel(), Panel::None);
        } else {
            QCOMPARE(rig.toast.shown, wrongPass ? QStringList{shown} : QStringList{});
            QCOMPARE(rig.screen->panel(), Panel::Login);
            QVERIFY(rig.screen->accountLogin()->lginButtonVisible());
        }
        QVERIFY(!rig.screen->regSpinner());
        QVERIFY(!rig.main->authUser);
        QVERIFY(!rig.wentHome());
        // A refused login must leave nothing behind: no password in the credential store and no
        // signed-in mark in the profile.
        QVERIFY(!rig.credentials.stored("UserPass"));
        QVERIFY(!storedProfile(rig.profiles).authUser);
        // One alert, never the server text as well: none waits behind it.
        rig.alerts().choose(0);
        // Answering the first alert would bring up a second one if it had been queued.
        QVERIFY(!rig.alerts().isShowing());
    }

    void loginSucceeds_data() {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<bool>("safeCamBefore"); // the record's value before, when set
        QTest::addColumn<QString>("countryCode");
        QTest::addColumn<bool>("safeCam");
        QTest::addColumn<bool>("shieldOn");
        QTest::addColumn<QString>("gender");
        QTest::newRow("safe camera and shield")
            << "safecam=true&shieldcam=true" << false << "it" << true << true << "female";
        // "false" is not stored as false: the record's optional values stay empty.
        QTest::newRow("first login without safecam leaves both unset")
            << "safecam=false&shieldcam=false" << false << "it" << false << false << "female";
        // Only the word "true" switches the camera flag on. "1" changes nothing, so the true set
        // before the login survives.
        QTest::newRow("safecam other than true keeps the record's value")
            << "safecam=1" << true << "it" << true << false << "female";
        // The country code "sa" is in the ISOCodes list that the test sets, and this overrides the
        // "female" of the answer in the running record.
        QTest::newRow("a listed country makes the user male")
            << "safecam=true" << false << "sa" << true << false << "male";
    }

    void loginSucceeds() {
        QFETCH(QString, flags);
        QFETCH(bool, safeCamBefore);
        QFETCH(QString, countryCode);
        QFETCH(bool, safeCam);
        QFETCH(bool, shieldOn);
        QFETCH(QString, gender);
        // The row's flags are appended to the fixed part, so the body ends in, for example,
        // "&likes=42&safecam=1".
        answer("login.php", "body",
               "login=1&UserName=%40Bob&gender=female&picurl=http%3A%2F%2Fpics.example%2Fbob.png"
               "&likes=42&" +
                   flags);
        LoginScreenRig rig;
        QVERIFY(rig.open(knownCountry(countryCode), m_stack->webUrl()));
        // Replaces the app's list, so that the rows depend on this one code only.
        rig.main->ISOCodes = {"sa"};
        if (safeCamBefore) {
            // Set on the running record after open() and before signIn(), so that the login answer
            // finds a value already there.
            rig.record().safeCam = true;
        }
        rig.signIn(email, password);
        QTRY_VERIFY_WITH_TIMEOUT(rig.wentHome(), answerTimeoutMs);

        QVERIFY(!rig.alerts().isShowing());
        QCOMPARE(rig.screen->panel(), Panel::None);
        // The screen stays busy after success, so nothing can be tapped while the app is on its
        // way home.
        QVERIFY(rig.screen->screenBusy());
        QCOMPARE(rig.record().UserName, QString("@Bob"));
        QCOMPARE(rig.record().myGender, gender);
        QCOMPARE(rig.record().myPicURL, QString("http://pics.example/bob.png"));
        QCOMPARE(rig.record().likes, 42.0);
        QCOMPARE(rig.record().safeCam.value_or(false), safeCam);
        // Together with the line above: wherever the expected value is false, the optional must be
        // empty and not hold false.
        QCOMPARE(rig.record().safeCam.has_value(), safeCam);
        QCOMPARE(rig.record().shieldOn.has_value(), shieldOn);
        QVERIFY(rig.main->authUser);

        const Profile profile = storedProfile(rig.profiles);
        QCOMPARE(profile.UserName, QString("@Bob"));
        // The profile keeps the gender the server sent, even in the "sa" row, where the running
        // record says male.
        QCOMPARE(profile.myGender, QString("female"));
        QCOMPARE(profile.authUser, true);
        QCOMPARE(profile.UserEmail, email);
        // The password as typed is in the credential store and nowhere in the file.
        QCOMPARE(rig.credentials.stored("UserPass"), password);
        // Reads the profile file's raw bytes, so the password would be found under whatever key it
        // had been written.
        QFile file(rig.profiles.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(password.toUtf8()));

        // From now on this device gets the account's login panel.
        LoginScreenRig next(rig.dataDir);
        // Opened with no profile given, on the first rig's data directory, so what it shows comes
        // from what the login stored.
        QVERIFY(next.open());
        QCOMPARE(next.screen->panel(), Panel::Login);
        QCOMPARE(next.screen->accountLogin()->loginTitle(), QString("@Bob"));
        QVERIFY(!next.screen->accountLogin()->guestWayOpen());
    }

    void passwordNeverReachesTheLog() {
        answer("login.php", "body", "login=1&UserName=%40Bob&gender=male");
        LoginScreenRig rig;
        QVERIFY(rig.open(knownCountry(), m_stack->webUrl()));
        // Turns on all of the app's log categories, debug output included, so that the search
        // covers as much as the app can write.
        QLoggingCategory::setFilterRules("brizzolan.*=true");
        s_logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
        rig.signIn(email, password);
        // qWaitFor() is used because a failing QTRY macro would return at once, leaving the
        // handler and the filter rules in place for later tests. The result is checked only after
        // both are restored.
        const bool home = QTest::qWaitFor([&rig] { return rig.wentHome(); }, answerTimeoutMs);
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules({});
        QVERIFY(home);
        // The request was logged, with the password left out.
        QVERIFY(s_logged.join('\n').contains("user_password=<redacted>"));
        // The check above makes this loop mean something: an empty log would pass it as well.
        for (const QString& line : std::as_const(s_logged)) {
            QVERIFY2(!line.contains(password), qPrintable(line));
        }
    }

    void registerAccepted() {
        answer("register.php", "body", "SUCCESS");
        LoginScreenRig rig;
        // Starts from an empty profile, so the address found in it later can only come from this
        // registration.
        QVERIFY(rig.open({}, m_stack->webUrl()));
        QVERIFY(rig.signUp("Bob~1", email, "female"));
        QVERIFY(rig.screen->regSpinner());
        QTRY_VERIFY_WITH_TIMEOUT(rig.alerts().isShowing(), answerTimeoutMs);
        QCOMPARE(rig.alerts().message(), rig.text("regSuccess") + " " + email);
        // Success leads to the login panel with the new address already filled in.
        QCOMPARE(rig.screen->panel(), Panel::Login);
        QCOMPARE(rig.screen->accountLogin()->loginEmail(), email);
        QVERIFY(!rig.screen->regSpinner());
        QCOMPARE(storedProfile(rig.profiles).UserEmail, email);
        QCOMPARE(requests("register.php"), 1);
    }

    void registerRefused_data() {
        addAnswerColumns();
        QTest::addColumn<QString>("shown");
        QTest::newRow("server message") << "body"
                                        << "Nickname taken"
                                        << "Nickname taken";
        QTest::newRow("markup kept as text") << "body"
                                             << "<i>taken</i>"
                                             << "<i>taken</i>";
        // White space alone counts as no answer; otherwise the user would get a blank alert.
        QTest::newRow("only white space") << "body"
                                          << " \n"
                                          << networkError;
        addFailureRows(networkError);
    }

    void registerRefused() {
        QFETCH(QString, how);
        QFETCH(QString, body);
        QFETCH(QString, shown);
        answer("register.php", how, body);
        LoginScreenRig rig;
        QVERIFY(rig.open({}, m_stack->webUrl()));
        QVERIFY(rig.signUp("Bob~1", email));
        // The button is hidden while the request is under way, which keeps a second tap from
        // registering twice. It must be back once the alert shows.
        QVERIFY(!rig.screen->registration()->regButtonVisible());
        QTRY_VERIFY_WITH_TIMEOUT(rig.alerts().isShowing(), answerTimeoutMs);
        QCOMPARE(rig.alerts().message(), shown);
        QCOMPARE(rig.screen->panel(), Panel::Register);
        QVERIFY(rig.screen->registration()->regButtonVisible());
        QVERIFY(!rig.screen->regSpinner());
        // A refused address is not remembered: the optional in the stored profile stays empty.
        QVERIFY(!storedProfile(rig.profiles).UserEmail);
    }

    void registerNotConfirmedSendsNothing() {
        LoginScreenRig rig;
        QVERIFY(rig.open({}, m_stack->webUrl()));
        // The last argument answers the confirmation question with "NO".
        QVERIFY(rig.signUp("Bob~1", email, "male", "NO"));
        QVERIFY(rig.screen->registration()->regButtonVisible());
        QVERIFY(!rig.screen->regSpinner());
        // Requests are looked for as children of the registration object. None there means that
        // none was started, which no wait for a missing request could prove as quickly.
        QVERIFY(rig.screen->registration()->findChildren<RegisterRequest*>().isEmpty());
    }

    void resetAnswers_data() {
        addAnswerColumns();
        QTest::addColumn<QString>("shown"); // the long toast, or the alert when there is none
        QTest::newRow("no such account") << "body"
                                         << "fail" << email + " not found";
        QTest::newRow("password sent") << "body"
                                       << "OK"
                                       << "New password sent to: " + email;
        addFailureRows(networkError);
    }

    void resetAnswers() {
        QFETCH(QString, how);
        QFETCH(QString, body);
        QFETCH(QString, shown);
        answer("reset.php", how, body);
        LoginScreenRig rig;
        QVERIFY(rig.open({}, m_stack->webUrl()));
        rig.resetPassword(email);
        // The login panel is back as soon as the reset is asked for, before the answer; the last
        // line checks that the answer leaves it there.
        QCOMPARE(rig.screen->panel(), Panel::Login);
        // Failures are told by an alert alone, without a toast, so those rows end here.
        if (shown == networkError) {
            QTRY_VERIFY_WITH_TIMEOUT(rig.alerts().isShowing(), answerTimeoutMs);
            QCOMPARE(rig.alerts().message(), networkError);
            QVERIFY(rig.toast.shown.isEmpty());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(rig.toast.shown, QStringList{shown}, answerTimeoutMs);
        QCOMPARE(rig.toast.longOnes, QList<bool>{true});
        // Only "fail" and "OK" get this far. "fail" gives just the toast, while "OK" gives the
        // toast and an alert that repeats the address.
        const bool sent = body != "fail";
        QCOMPARE(rig.alerts().isShowing(), sent);
        if (sent) {
            QCOMPARE(rig.alerts().message(), rig.text("passWillBeSent") + ": " + email);
        }
        QCOMPARE(rig.screen->panel(), Panel::Login);
    }

    void countryAnswers_data() {
        addAnswerColumns();
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("code");
        // Tells apart two cases that look alike to the guest: "Unknown" kept in the profile as an
        // answer, and "Unknown" used for this run only.
        QTest::addColumn<bool>("stored");
        const QString thirty(30, QChar('x'));
        QTest::newRow("answer") << "body"
                                << "country=Italy&code=it"
                                << "Italy"
                                << "it" << true;
        QTest::newRow("30 characters used unchanged")
            << "body"
            << "country=" + thirty + "&code=xx" << thirty << "xx" << true;
        // Thirty x's and a "y" make 31 characters, one over the limit. The name and the code are
        // both replaced, yet the host did answer, so the replacement is stored.
        QTest::newRow("31 characters") << "body"
                                       << "country=" + thirty + "y&code=xx"
                                       << "Unknown"
                                       << "-" << true;
        // Decoding comes before trimming: the name first becomes a space, a line break, "Côte
        // d'Ivoire", a tab and a line break, and only then loses its ends. The space inside, sent
        // as "+", stays.
        QTest::newRow("encoded spaces and line breaks trimmed")
            << "body"
            << "country=%20%0D%0AC%C3%B4te+d%27Ivoire%09%0A&code=ci"
            << "Côte d'Ivoire"
            << "ci" << true;
        QTest::newRow("raw line breaks trimmed") << "body"
                                                 << "country=\n Italy \n&code=it\n"
                                                 << "Italy"
                                                 << "it" << true;
        QTest::newRow("not URL-encoded variables") << "body"
                                                   << "<html>Italy</html>"
                                                   << "Unknown"
                                                   << "-" << false;
        // Name and code count only as a pair; a name alone is treated as no answer.
        QTest::newRow("no code") << "body"
                                 << "country=Italy"
                                 << "Unknown"
                                 << "-" << false;
        // "+" decodes to a space, which trimming leaves empty, so this is no answer even though a
        // code is present.
        QTest::newRow("blank name") << "body"
                                    << "country=+&code=it"
                                    << "Unknown"
                                    << "-" << false;
        QTest::newRow("HTTP 500") << "fail"
                                  << ""
                                  << "Unknown"
                                  << "-" << false;
        QTest::newRow("connection dropped") << "drop"
                                            << ""
                                            << "Unknown"
                                            << "-" << false;
        QTest::newRow("empty body") << "body"
                                    << ""
                                    << "Unknown"
                                    << "-" << false;
    }

    void countryAnswers() {
        QFETCH(QString, how);
        QFETCH(QString, body);
        QFETCH(QString, country);
        QFETCH(QString, code);
        QFETCH(bool, stored);
        answer("country.php", how, body);
        LoginScreenRig rig;
        QVERIFY(rig.open({}, m_stack->webUrl()));
        rig.enterAsGuest("maria");
        QVERIFY(rig.screen->screenBusy());
        // The guest gets in whatever the host answers; a failure costs only the country.
        QTRY_VERIFY_WITH_TIMEOUT(rig.wentHome(), answerTimeoutMs);
        QCOMPARE(rig.record().myCountry, country);
        QCOMPARE(rig.record().myCountryCode, code);
        // Failures are silent here, unlike in the other three requests: no alert and no toast.
        QVERIFY(!rig.alerts().isShowing());
        QVERIFY(rig.toast.shown.isEmpty());
        const Profile profile = storedProfile(rig.profiles);
        // An empty optional means that nothing was written, although the running record holds
        // "Unknown" and "-". This is what lets the next start ask again.
        QCOMPARE(profile.myCountry, stored ? std::optional(country) : std::nullopt);
        QCOMPARE(profile.myCountryCode, stored ? std::optional(code) : std::nullopt);
    }

    void countryIsAskedUntilOneAnswerArrives() {
        LoginScreenRig first;
        // The failed request still counts, so the counts over the three rigs run 1, 2, 2.
        answer("country.php", "fail");
        QVERIFY(first.open({}, m_stack->webUrl()));
        first.enterAsGuest("maria");
        QTRY_VERIFY_WITH_TIMEOUT(first.wentHome(), answerTimeoutMs);
        QCOMPARE(requests("country.php"), 1);

        // The next showing on the same device asks again and keeps the answer...
        answer("country.php", "body", "country=Italy&code=it");
        // The same data directory makes this the same device, with whatever the first rig left in
        // its profile.
        LoginScreenRig second(first.dataDir);
        QVERIFY(second.open({}, m_stack->webUrl()));
        second.enterAsGuest("maria");
        QTRY_VERIFY_WITH_TIMEOUT(second.wentHome(), answerTimeoutMs);
        QCOMPARE(requests("country.php"), 2);

        // ...and then never asks again.
        LoginScreenRig third(first.dataDir);
        QVERIFY(third.open({}, m_stack->webUrl()));
        third.enterAsGuest("maria");
        // Checked without waiting: with the country stored there is no answer to wait for, so the
        // guest is through at once.
        QVERIFY(third.wentHome());
        QCOMPARE(third.record().myCountry, QString("Italy"));
        QCOMPARE(third.record().myCountryCode, QString("it"));
        QCOMPARE(requests("country.php"), 2);
    }

    void sentRequests_data() {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<Pairs>("fields");
        // The plus sign is there on purpose: sent unencoded, it would be read back as a space.
        const QString address = "bob+1@example.org";
        QTest::newRow("login") << "login.php" << QByteArray("POST")
                               << Pairs{{"user_email", address},
                                        {"user_password", password},
                                        {"user_lang", "en"}};
        // The name is typed as "Bob~(1)" and must arrive with "@" in front. Lists of pairs are
        // compared in order, so the order of the fields is checked as well.
        QTest::newRow("register") << "register.php" << QByteArray("POST")
                                  << Pairs{{"user_name", "@Bob~(1)"},
                                           {"user_gender", "female"},
                                           {"user_email", address},
                                           {"user_lang", "en"}};
        QTest::newRow("reset") << "reset.php" << QByteArray("POST")
                               << Pairs{{"user_email", address}, {"user_lang", "en"}};
        QTest::newRow("country") << "country.php" << QByteArray("GET") << Pairs{};
    }

    void sentRequests() {
        QFETCH(QString, request);
        QFETCH(QByteArray, method);
        QFETCH(Pairs, fields);
        ScriptedWebHost host;
        QVERIFY(host.listen());
        LoginScreenRig rig;
        // The profile is empty, so a guest's country is still unknown and the last branch below
        // does send its request.
        QVERIFY(rig.open({}, host.url()));
        const QString address = "bob+1@example.org";
        if (request == "login.php") {
            rig.signIn(address, password);
        } else if (request == "register.php") {
            QVERIFY(rig.signUp("Bob~(1)", address, "female"));
        } else if (request == "reset.php") {
            rig.resetPassword(address);
        } else {
            rig.enterAsGuest("maria");
        }
        QTRY_COMPARE_WITH_TIMEOUT(host.requests.size(), 1, answerTimeoutMs);
        const ScriptedWebHost::Request& sent = host.requests.first();
        QCOMPARE(sent.method, method);
        QCOMPARE(sent.path, request);
        // Nothing may travel in the address, for either method.
        QVERIFY(sent.query.isEmpty());
        // A GET has to carry no body at all. It isn't passed to formFields(), which would make one
        // empty pair out of it.
        if (method == "POST") {
            QCOMPARE(sent.contentType, QByteArray("application/x-www-form-urlencoded"));
            QCOMPARE(formFields(sent.body), fields);
        } else {
            QVERIFY(sent.body.isEmpty());
        }
        // The 404 of the fixture still ends in the request's failure path.
        QTRY_VERIFY_WITH_TIMEOUT(rig.alerts().isShowing() || rig.wentHome(), answerTimeoutMs);
    }

    void unansweredRequestsTimeOut_data() {
        QTest::addColumn<QString>("request");
        QTest::newRow("login") << "login.php";
        QTest::newRow("register") << "register.php";
        QTest::newRow("reset") << "reset.php";
        QTest::newRow("country") << "country.php";
    }

    void unansweredRequestsTimeOut() {
        QFETCH(QString, request);
        ScriptedWebHost host;
        QVERIFY(host.listen());
        // Held before the rig opens, so that the request is sure to meet a host that stays silent.
        host.hold(request);
        LoginScreenRig rig;
        QVERIFY(rig.open({}, host.url(), 300));
        if (request == "login.php") {
            rig.signIn(email, password);
        } else if (request == "register.php") {
            QVERIFY(rig.signUp("Bob~1", email));
        } else if (request == "reset.php") {
            rig.resetPassword(email);
        } else {
            rig.enterAsGuest("maria");
        }
        // A country request that runs out of time raises no alert; the guest simply enters with
        // "Unknown".
        if (request == "country.php") {
            QTRY_VERIFY_WITH_TIMEOUT(rig.wentHome(), answerTimeoutMs);
            QCOMPARE(rig.record().myCountry, QString("Unknown"));
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(rig.alerts().isShowing(), answerTimeoutMs);
        QCOMPARE(rig.alerts().message(), networkError);
        QVERIFY(!rig.screen->regSpinner());
        // Both buttons are checked whichever request was made, so the one that was hidden must be
        // back and the other untouched.
        QVERIFY(rig.screen->accountLogin()->lginButtonVisible());
        QVERIFY(rig.screen->registration()->regButtonVisible());
        // Running out of time must not make the app send the request again by itself.
        QCOMPARE(host.requests.size(), 1);
    }
};

QTEST_MAIN(TestSignInRequests)
#include "tst_signin_requests.moc"
