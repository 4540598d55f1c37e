/*
 * Drives a LoginScreen through LoginScreenRig, which supplies the main object, stored profile,
 * credentials, toasts, alerts and URL opener that the tests look at. A test usually opens the rig,
 * fills the fields of one panel, calls that panel's button handler and then compares the panel,
 * the toasts and the requested focus. Tables of rows hold the input and the expected outcome, with
 * toasts given as language keys that rig.text() turns into the shown text. Where a check passes,
 * the tests look at the state right after the press and do not wait for a server's answer.
 */
#include "ChatWire.h"
#include "CountryStep.h"
#include "LoginScreenRig.h"

#include <QSignalSpy>

using Field = LoginForm::Field;
using Panel = LoginForm::Panel;

namespace {
// A device that settled its country earlier: entries go straight home.
Profile knownCountry(Profile profile = {}) {
    profile.myCountry = "Italy";
    profile.myCountryCode = "it";
    return profile;
}

// The focus requests in the order they were made. Callers compare the whole list, so a second,
// unwanted request fails as well as a wrong one.
QList<Field> focusedFields(const QSignalSpy& spy) {
    QList<Field> fields;
    for (const QList<QVariant>& call : spy) {
        fields.append(call.first().value<Field>());
    }
    return fields;
}
} // namespace

// The screen's rules without a web host: the checks of every panel, the
// guest entry up to "goHomeScreen", the e-mail and country-code rules and
// the typing rules of the fields.
class TestLoginScreen : public QObject {
    Q_OBJECT

private slots:
    void opening() {
        LoginScreenRig rig;
        // Any stored colour counts, black included.
        QVERIFY(rig.open({.myColor = 0}));
        QCOMPARE(rig.record().appVer, QString(wire::protocolVersion));
        QCOMPARE(rig.record().myAge, 18.0);
        QCOMPARE(rig.record().myGender, QString("male"));
        QCOMPARE(rig.record().myPicURL, QString("http://127.0.0.1:9/pics/guest.png"));
        // Black is the value 0, so a stored 0 must not be taken for "no colour stored".
        QCOMPARE(rig.main->myColor, 0u);
        QVERIFY(!rig.main->authUser);
        QCOMPARE(rig.screen->panel(), Panel::Guest);
        QVERIFY(rig.screen->guestEntry()->userName().isEmpty());
        // This number is put behind the guest's name on entering, as guestName() checks.
        QVERIFY(rig.screen->guestEntry()->randNum() >= 0 &&
                rig.screen->guestEntry()->randNum() <= 9998);

        // The next showing in the same run keeps a picture an account login set.
        rig.record().myPicURL = "http://x/me.png";
        // A second screen on the same main object stands for the next showing. It is given main
        // before initialize(), as the picture to be kept is in the record they share.
        LoginScreen next;
        next.setMain(rig.main.get());
        next.initialize();
        QCOMPARE(rig.record().myPicURL, QString("http://x/me.png"));
    }

    void guestName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("badWords");
        QTest::addColumn<QString>("toast");   // language key, empty for none
        QTest::addColumn<QString>("field");   // the name field afterwards
        QTest::addColumn<QString>("entered"); // the name before its number; empty: refused

        const QStringList list{"foo", "bar", "xyz"};
        QTest::newRow("empty") << "" << list << "enterName"
                               << ""
                               << "";
        QTest::newRow("two letters") << "Jo" << list << "nameTooShort"
                                     << "Jo"
                                     << "";
        QTest::newRow("three letters") << "Joe" << list << "nameTooShort"
                                       << "Joe"
                                       << "";
        // Only the letters count towards the length: "J o-e!" comes down to "Joe", which is three
        // and too short. The field keeps the text as typed.
        QTest::newRow("short once the other characters go") << "J o-e!" << list << "nameTooShort"
                                                            << "J o-e!"
                                                            << "";
        // Four letters are enough. On entering, the name is put in lower case, in the field as
        // well as in the record.
        QTest::newRow("four letters enter") << "Joey" << list << ""
                                            << "joey"
                                            << "joey";
        QTest::newRow("John enters lowered") << "John" << list << ""
                                             << "john"
                                             << "john";
        // The name is refused by an exact comparison, and the field keeps it, unlike a name
        // refused by the word list, which empties the field.
        QTest::newRow("admin is refused") << "admin" << list << "invalidName"
                                          << "admin"
                                          << "";
        // The comparison sees the name before it is lowered, so the capital letter gets it
        // through, and it still enters as "admin".
        QTest::newRow("Admin passes the exact test") << "Admin" << list << ""
                                                     << "admin"
                                                     << "admin";
        // The list is searched without regard to letter case and anywhere in the name; this row
        // and the next two put the word at the start, in the middle and at the end.
        QTest::newRow("word at the start") << "Foomaria" << list << "invalidName"
                                           << ""
                                           << "";
        QTest::newRow("word in the middle") << "maBARria" << list << "invalidName"
                                            << ""
                                            << "";
        QTest::newRow("word at the end") << "mariaxyz" << list << "invalidName"
                                         << ""
                                         << "";
        // The name passes the exact test, but "dmi" is inside it, so the word list still refuses
        // it.
        QTest::newRow("Admin refused by the list") << "Admin" << QStringList{"dmi"} << "invalidName"
                                                   << ""
                                                   << "";
        // An empty text is contained in every text, so one blank entry in the list shuts out every
        // guest name.
        QTest::newRow("a list with an empty entry refuses all")
            << "maria" << QStringList{"foo", ""} << "invalidName"
            << ""
            << "";
        QTest::newRow("no list") << "maria" << QStringList{} << ""
                                 << "maria"
                                 << "maria";
    }

    void guestName() {
        QFETCH(QString, typed);
        QFETCH(QStringList, badWords);
        QFETCH(QString, toast);
        QFETCH(QString, field);
        QFETCH(QString, entered);

        LoginScreenRig rig;
        QVERIFY(rig.open(knownCountry()));
        // The list is set after the screen was opened, so the check has to read it when the button
        // is pressed.
        rig.main->badWords = badWords;
        rig.screen->guestEntry()->setUserName(typed);
        rig.screen->guestEntry()->chatButtonHandler();

        // Compares the whole list, so exactly one toast is allowed on a refusal and none on an
        // entry.
        QCOMPARE(rig.toast.shown,
                 toast.isEmpty() ? QStringList{} : QStringList{rig.text(qPrintable(toast))});
        QCOMPARE(rig.screen->guestEntry()->userName(), field);
        // A refusal leaves no trace: the panel stays, and neither the record nor the stored
        // profile gets a name.
        if (entered.isEmpty()) {
            QCOMPARE(rig.screen->panel(), Panel::Guest);
            QVERIFY(!rig.record().UserName);
            QVERIFY(!rig.wentHome());
            QVERIFY(!storedProfile(rig.profiles).UserName);
            return;
        }
        // With "Joey" typed and the number 42 the name is "joey42". The record and the stored
        // profile must both have it.
        const QString name = entered + QString::number(rig.screen->guestEntry()->randNum());
        QCOMPARE(rig.record().UserName, name);
        QCOMPARE(storedProfile(rig.profiles).UserName, name);
        // After an entry no panel is left and the screen is busy, so there is nothing to press a
        // second time while home opens.
        QCOMPARE(rig.screen->panel(), Panel::None);
        QVERIFY(rig.screen->screenBusy());
        QVERIFY(rig.wentHome());
        QCOMPARE(rig.record().myCountry, QString("Italy"));
        QCOMPARE(rig.record().myCountryCode, QString("it"));
    }

    void updatePrompt() {
        LoginScreenRig rig;
        QVERIFY(rig.open(knownCountry()));
        // While this is set, the guest button opens the prompt instead of entering, even though
        // the name is a good one.
        rig.main->needsUpdate = 1;
        rig.screen->guestEntry()->setUserName("maria");
        rig.screen->guestEntry()->chatButtonHandler();
        QVERIFY(rig.screen->updatePromptOpen());
        rig.screen->notNow();
        QVERIFY(!rig.screen->updatePromptOpen());
        QCOMPARE(rig.screen->panel(), Panel::Guest);
        // "Not now" only closes the prompt. It does not let the guest in, and the next press asks
        // again.
        rig.screen->guestEntry()->chatButtonHandler();
        QVERIFY(rig.screen->updatePromptOpen());
        rig.screen->updateNow();
        QVERIFY(!rig.screen->updatePromptOpen());
        // The list also shows that the page was opened once, and that the earlier "not now" opened
        // nothing.
        QCOMPARE(rig.opener.opened, QList<QUrl>{QUrl("http://127.0.0.1:9/store.html")});
        QVERIFY(!rig.record().UserName);
        QVERIFY(!rig.wentHome());
        QVERIFY(rig.toast.shown.isEmpty());

        // Sign in does not look at needsUpdate: its request goes out.
        rig.signIn("bob@example.org", "secret");
        QVERIFY(!rig.screen->updatePromptOpen());
        QVERIFY(rig.screen->regSpinner());
        QVERIFY(!rig.screen->accountLogin()->lginButtonVisible());
    }

    void isValidEmail_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "bob@example.org" << true;
        QTest::newRow("upper case") << "Bob.Smith@EXAMPLE.ORG" << true;
        // The last part of the domain needs at least two letters: "co" passes, while "c" and "c0m"
        // in the next rows do not.
        QTest::newRow("two-letter final label") << "a@b.co" << true;
        QTest::newRow("one-letter final label") << "a@b.c" << false;
        QTest::newRow("digits in the final label") << "a@b.c0m" << false;
        QTest::newRow("sub-domains and hyphens") << "a_b+c@mail.my-host.example" << true;
        QTest::newRow("no dot in the domain") << "a@localhost" << false;
        QTest::newRow("empty label") << "a@b..co" << false;
        // An address in brackets needs four groups of digits, and a group of four digits, as in
        // 1000, is too long.
        QTest::newRow("address in brackets") << "a@[10.0.0.1]" << true;
        QTest::newRow("three groups in brackets") << "a@[10.0.1]" << false;
        QTest::newRow("four-digit group") << "a@[1000.0.0.1]" << false;
        // Quotes allow a space in the local part that is refused without them.
        QTest::newRow("quoted local part") << "\"bob smith\"@example.org" << true;
        QTest::newRow("dotted pieces") << "bob.j.smith@example.org" << true;
        QTest::newRow("leading dot") << ".bob@example.org" << false;
        QTest::newRow("two dots") << "bob..smith@example.org" << false;
        QTest::newRow("trailing dot") << "bob.@example.org" << false;
        QTest::newRow("space") << "bob smith@example.org" << false;
        // Spaces beyond ASCII are treated like the plain one: refused bare here, accepted within
        // quotes in the next row.
        QTest::newRow("no-break space") << "bob\u00A0smith@example.org" << false;
        QTest::newRow("ideographic space in quotes") << "\"bob\u3000smith\"@example.org" << true;
        QTest::newRow("markup") << "<b>@example.org" << false;
        QTest::newRow("two at signs") << "a@b@example.org" << false;
        QTest::newRow("no local part") << "@example.org" << false;
        QTest::newRow("no domain") << "bob@" << false;
        QTest::newRow("whole text: trailing space") << "bob@example.org " << false;
        QTest::newRow("whole text: second line") << "bob@example.org\nx" << false;
        QTest::newRow("empty") << "" << false;
    }

    void isValidEmail() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(LoginForm::isValidEmail(text), valid);
    }

    void checkISO_data() {
        QTest::addColumn<QStringList>("ISOCodes");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("gender");

        // A code that matches an entry sets the gender to "male"; any other leaves it alone. The
        // repeated "sa" shows that duplicates in the list do no harm.
        const QStringList list{"sa", "ir", "sa"};
        QTest::newRow("listed") << list << "sa"
                                << "male";
        QTest::newRow("not listed") << list << "it"
                                    << "female";
        QTest::newRow("dash of a failed lookup") << list << "-"
                                                 << "female";
        // An entry matches when it is found anywhere in the code, and "sa" is the end of "usa".
        QTest::newRow("contained, not equal") << list << "usa"
                                              << "male";
        // The sign § is read as an s before the search, so "§a" is found as "sa".
        QTest::newRow("through a look-alike") << list << "§a"
                                              << "male";
        QTest::newRow("letter case counts") << list << "SA"
                                            << "female";
        QTest::newRow("empty list") << QStringList{} << "sa"
                                    << "female";
        // As with the word list, an empty entry is found in every code, even in the dash of a
        // failed lookup.
        QTest::newRow("an empty entry matches every code") << QStringList{"ir", ""} << "-"
                                                           << "male";
    }

    void checkISO() {
        QFETCH(QStringList, ISOCodes);
        QFETCH(QString, code);
        QFETCH(QString, gender);
        ConnectRecord record;
        // Starts from "female" so that a match can be seen; a record that began as "male" would
        // look the same either way.
        record.myGender = "female";
        CountryStep::checkISO(code, ISOCodes, record);
        QCOMPARE(record.myGender, gender);
    }

    void signInChecks_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("toast"); // empty: the request goes out
        QTest::addColumn<int>("focus");
        QTest::addColumn<QString>("emailAfter");

        // The column holds plain integers, so that -1 can stand for no focus at all.
        const int email = int(Field::LoginEmail);
        const int password = int(Field::LoginPassword);
        QTest::newRow("no e-mail") << ""
                                   << "secret"
                                   << "enterEmail" << email << "";
        // Four characters count as no address yet: the toast asks for an e-mail instead of calling
        // it invalid, and the text stays in the field.
        QTest::newRow("four characters") << "a@bc"
                                         << "secret"
                                         << "enterEmail" << email << "a@bc";
        QTest::newRow("no password") << "bob@example.org"
                                     << ""
                                     << "enterPass" << password << "bob@example.org";
        QTest::newRow("four-character password") << "bob@example.org"
                                                 << "1234"
                                                 << "enterPass" << password << "bob@example.org";
        // The order of the checks is the length of the e-mail, the length of the password, then
        // the form of the address. Here the last two would both fail, and only the password is
        // reported.
        QTest::newRow("password checked before the address")
            << "not-an-address"
            << "12"
            << "enterPass" << password << "not-an-address";
        // Of the three refusals only this one empties the field.
        QTest::newRow("invalid address is cleared") << "not-an-address"
                                                    << "secret"
                                                    << "invalidEmail" << email << "";
        QTest::newRow("one-letter final label") << "bob@example.c"
                                                << "secret"
                                                << "invalidEmail" << email << "";
        // Five characters are the shortest password that passes; the row with "1234" is one short.
        QTest::newRow("passes") << "bob@example.org"
                                << "12345"
                                << "" << -1 << "bob@example.org";
    }

    void signInChecks() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, toast);
        QFETCH(int, focus);
        QFETCH(QString, emailAfter);

        LoginScreenRig rig;
        QVERIFY(rig.open());
        // Made before the sign-in, so that the focus request of a failed check is caught.
        QSignalSpy focused(rig.screen.get(), &LoginScreen::focusRequested);
        rig.signIn(email, password);

        QCOMPARE(rig.screen->accountLogin()->loginEmail(), emailAfter);
        QCOMPARE(rig.screen->panel(), Panel::Login);
        // Once the request is out, the button is hidden and the spinner runs, which keeps it from
        // being sent twice.
        if (toast.isEmpty()) {
            QVERIFY(rig.toast.shown.isEmpty());
            QVERIFY(!rig.screen->accountLogin()->lginButtonVisible());
            QVERIFY(rig.screen->regSpinner());
            return;
        }
        QCOMPARE(rig.toast.shown, QStringList{rig.text(qPrintable(toast))});
        QCOMPARE(focusedFields(focused), QList<Field>{Field(focus)});
        QVERIFY(rig.screen->accountLogin()->lginButtonVisible());
        QVERIFY(!rig.screen->regSpinner());
    }

    void signUpChecks_data() {
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QStringList>("badWords");
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<int>("focus"); // -1: the confirmation alert opens

        const QStringList list{"ass"};
        const QString a = "bob@example.org";
        // The nickname passes here, so the toast can only come from the empty confirmation.
        QTest::newRow("no confirmation")
            << "ab~cd" << a << "" << list << QStringList{"confirmEmail"}
            << int(Field::RegEmailConfirm);
        QTest::newRow("addresses differ") << "ab~cd" << a << "bob@example.com" << list
                                          << QStringList{"emailDontMatch"} << int(Field::RegEmail);
        // Signs count towards the length, unlike in the guest's name: "ab~c" is four and too
        // short, "ab~cd" is five and passes.
        QTest::newRow("four characters")
            << "ab~c" << a << a << list << QStringList{"nameTooShort"} << int(Field::Nickname);
        QTest::newRow("invalid address")
            << "ab~cd"
            << "bob@example.c"
            << "bob@example.c" << list << QStringList{"invalidEmail"} << int(Field::RegEmail);
        // With $ read as s the name is "classy", which contains "ass". It has six characters, so
        // the second toast shows that the refused name no longer counts as one when the length is
        // checked.
        QTest::newRow("word through a look-alike, then too short")
            << "Cla$$y" << a << a << list << QStringList{"invalidName", "nameTooShort"}
            << int(Field::Nickname);
        // A bad word does not end the checks. The missing confirmation comes up next and ends them
        // before the length is looked at, so there are two toasts but one focus request, for the
        // last one.
        QTest::newRow("word found, the checks go on")
            << "grass" << a << "" << list << QStringList{"invalidName", "confirmEmail"}
            << int(Field::RegEmailConfirm);
        QTest::newRow("five characters pass") << "ab~cd" << a << a << list << QStringList{} << -1;
    }

    void signUpChecks() {
        QFETCH(QString, nickname);
        QFETCH(QString, email);
        QFETCH(QString, confirm);
        QFETCH(QStringList, badWords);
        QFETCH(QStringList, toasts);
        QFETCH(int, focus);

        LoginScreenRig rig;
        QVERIFY(rig.open());
        rig.main->badWords = badWords;
        rig.screen->showRegister();
        // The panel starts with "male" chosen, before anything is set.
        QCOMPARE(rig.screen->registration()->gender(), QString("male"));
        rig.screen->registration()->setNickname(nickname);
        // The title follows the nickname as it is set, before the button is pressed.
        QCOMPARE(rig.screen->registration()->registerTitle(), "@" + nickname);
        rig.screen->registration()->setRegEmail(email);
        rig.screen->registration()->setRegEmailConfirm(confirm);
        rig.screen->registration()->setGender("female");
        QSignalSpy focused(rig.screen.get(), &LoginScreen::focusRequested);
        rig.screen->registration()->regButtonHandler();

        QStringList expected;
        for (const QString& key : toasts) {
            expected.append(rig.text(qPrintable(key)));
        }
        QCOMPARE(rig.toast.shown, expected);
        // A failed check must stop before the alert opens, or the user could confirm a
        // registration that was refused.
        if (focus >= 0) {
            QCOMPARE(focusedFields(focused), QList<Field>{Field(focus)});
            QVERIFY(!rig.alerts().isShowing());
            return;
        }
        QVERIFY(rig.alerts().isShowing());
        QCOMPARE(rig.alerts().message(), "Password will be sent to: " + email);
        // The labels are in the user's language, while the data values "NO" and "YES" are fixed
        // and tell the answers apart.
        const QVariantList buttons = rig.alerts().buttons();
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons.at(0).toMap().value("label").toString(), rig.text("cancel"));
        QCOMPARE(buttons.at(0).toMap().value("data").toString(), QString("NO"));
        QCOMPARE(buttons.at(1).toMap().value("label").toString(), rig.text("register"));
        QCOMPARE(buttons.at(1).toMap().value("data").toString(), QString("YES"));

        // "NO" leaves the panel usable: the button is still there, and a second press opens the
        // alert again, which is then answered with "YES".
        QVERIFY(rig.answerAlert("NO"));
        QVERIFY(!rig.alerts().isShowing());
        QVERIFY(rig.screen->registration()->regButtonVisible());
        QVERIFY(!rig.screen->regSpinner());
        rig.screen->registration()->regButtonHandler();
        QVERIFY(rig.answerAlert("YES"));
        // Only "YES" starts the request, seen by the hidden button and the spinner.
        QVERIFY(!rig.screen->registration()->regButtonVisible());
        QVERIFY(rig.screen->regSpinner());
    }

    // The app's alert outlives the screen that asked: an answer given after
    // the navigator disposed the screen must not reach it.
    void confirmationAnsweredAfterTheScreenIsGone() {
        LoginScreenRig rig;
        QVERIFY(rig.open());
        rig.screen->showRegister();
        rig.screen->registration()->setNickname("ab~cd");
        rig.screen->registration()->setRegEmail("bob@example.org");
        rig.screen->registration()->setRegEmailConfirm("bob@example.org");
        rig.screen->registration()->regButtonHandler();
        QVERIFY(rig.alerts().isShowing());
        // Destroys the screen while its question is still open. The answer below must close the
        // alert without calling into the destroyed object.
        rig.screen.reset();
        QVERIFY(rig.answerAlert("YES"));
        QVERIFY(!rig.alerts().isShowing());
    }

    void resetChecks_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("toast");
        QTest::newRow("empty") << ""
                               << "enterEmail";
        QTest::newRow("invalid") << "bob@example"
                                 << "invalidEmail";
        QTest::newRow("passes") << "bob@example.org"
                                << "";
    }

    void resetChecks() {
        QFETCH(QString, email);
        QFETCH(QString, toast);
        LoginScreenRig rig;
        QVERIFY(rig.open());
        rig.screen->showReset();
        rig.screen->passwordReset()->setResetEmail(email);
        QSignalSpy focused(rig.screen.get(), &LoginScreen::focusRequested);
        rig.screen->passwordReset()->resetButtonHandler();
        // A good address brings back the login panel at once, without a toast; a bad one keeps the
        // reset panel open and puts the focus back in its field.
        if (toast.isEmpty()) {
            // Replaced by the login panel before the answer comes.
            QCOMPARE(rig.screen->panel(), Panel::Login);
            QVERIFY(rig.toast.shown.isEmpty());
            return;
        }
        QCOMPARE(rig.screen->panel(), Panel::Reset);
        QCOMPARE(rig.toast.shown, QStringList{rig.text(qPrintable(toast))});
        QCOMPARE(focusedFields(focused), QList<Field>{Field::ResetEmail});
    }

    void loginPanel_data() {
        QTest::addColumn<bool>("authUser");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("title"); // "accountLogin" stands for the language text
        QTest::addColumn<bool>("guestWay");

        QTest::newRow("guest") << false << "maria12"
                               << "accountLogin" << true;
        // The stored name becomes the title unchanged, with its markup signs as plain characters.
        QTest::newRow("account user") << true << "@<b>Bob</b>"
                                      << "@<b>Bob</b>" << false;
        // Without a name the title falls back to the language text, but the way back to the guest
        // panel stays shut: that depends on the account flag and not on the name.
        QTest::newRow("account user without a stored name") << true << ""
                                                            << "accountLogin" << false;
    }

    void loginPanel() {
        QFETCH(bool, authUser);
        QFETCH(QString, storedName);
        QFETCH(QString, title);
        QFETCH(bool, guestWay);

        Profile profile{.UserEmail = "bob@example.org"};
        // The flag and the name are set only when the row has them, so the other rows open with
        // the profile's defaults.
        if (authUser) {
            profile.authUser = true;
        }
        if (!storedName.isEmpty()) {
            profile.UserName = storedName;
        }
        LoginScreenRig rig;
        // Written before opening, because for an account user the login panel is there as soon as
        // the rig has opened. The plus sign, space and ampersand would show up any coding of the
        // password on the way.
        rig.credentials.write("UserPass", "p+ss w&rd");
        QVERIFY(rig.open(profile));

        // A guest starts on the guest panel and has to ask for the login panel, while an account
        // user starts on it.
        if (!authUser) {
            QCOMPARE(rig.screen->panel(), Panel::Guest);
            rig.screen->showLogin();
        }
        QCOMPARE(rig.screen->panel(), Panel::Login);
        QCOMPARE(rig.main->authUser, authUser);
        QCOMPARE(rig.screen->accountLogin()->loginTitle(),
                 title == "accountLogin" ? rig.text("accountLogin") : title);
        QCOMPARE(rig.screen->accountLogin()->guestWayOpen(), guestWay);
        QCOMPARE(rig.screen->accountLogin()->loginEmail(), QString("bob@example.org"));
        // The credential store answers later through the event loop, so the password is waited
        // for, while the e-mail above must be there at once.
        QTRY_COMPARE(rig.screen->accountLogin()->loginPassword(), QString("p+ss w&rd"));
    }

    void passwordTypedBeforeTheKeychainAnswersIsKept() {
        LoginScreenRig rig;
        rig.credentials.write("UserPass", "stored");
        QVERIFY(rig.open());
        rig.screen->showLogin();
        // The event loop has not run since showLogin(), so the stored password is still on its way
        // when this text goes in. When it arrives, it must not replace what was typed.
        rig.screen->accountLogin()->setLoginPassword("typed");
        // The store answers in order, so once this read is answered the
        // panel's has been too.
        bool answered = false;
        rig.credentials.read("UserPass", [&answered](std::optional<QString>) { answered = true; });
        QTRY_VERIFY(answered);
        QCOMPARE(rig.screen->accountLogin()->loginPassword(), QString("typed"));
    }

    void typingRules_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("name: letters") << "name"
                                       << "MariaJose" << true;
        // Twelve letters are the most a guest name can have; the next row has one more.
        QTest::newRow("name: twelve") << "name"
                                      << "abcdefghijkl" << true;
        QTest::newRow("name: thirteen") << "name"
                                        << "abcdefghijklm" << false;
        QTest::newRow("name: digit") << "name"
                                     << "maria1" << false;
        QTest::newRow("name: space") << "name"
                                     << "ma ria" << false;
        // Only the plain letters a to z are meant: an accented one is refused although it is a
        // letter.
        QTest::newRow("name: accented letter") << "name"
                                               << "maría" << false;
        // All the signs listed here and digits may be used. The at sign is refused below; the
        // register title puts one in front by itself.
        QTest::newRow("nickname: every allowed sign") << "nickname"
                                                      << "a~!$#_(){}[]9" << true;
        QTest::newRow("nickname: fifteen") << "nickname"
                                           << "abcdefghijklmno" << true;
        QTest::newRow("nickname: sixteen") << "nickname"
                                           << "abcdefghijklmnop" << false;
        QTest::newRow("nickname: at sign") << "nickname"
                                           << "bob@" << false;
        QTest::newRow("nickname: markup") << "nickname"
                                          << "<b>" << false;
        QTest::newRow("nickname: space") << "nickname"
                                         << "bob b" << false;
        QTest::newRow("email: address") << "email"
                                        << "bob.smith@example.org" << true;
        QTest::newRow("email: space") << "email"
                                      << "bob @example.org" << false;
        QTest::newRow("email: tab") << "email"
                                    << "bob\t@example.org" << false;
        QTest::newRow("email: no-break space") << "email"
                                               << "bob\u00A0@example.org" << false;
    }

    void typingRules() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        LoginScreen screen;
        // A field that is neither "name" nor "nickname" gets the e-mail validator, so a misspelt
        // field in the table would be tested against the wrong rules.
        QValidator* validator = field == "name"       ? screen.guestEntry()->nameValidator()
                                : field == "nickname" ? screen.registration()->nicknameValidator()
                                                      : screen.emailValidator();
        // validate() takes the cursor position by reference and so needs a variable; the end of
        // the text is where the cursor stands after typing.
        int position = int(text.size());
        QCOMPARE(validator->validate(text, position) == QValidator::Acceptable, accepted);
        // What is not accepted whole cannot be typed either: no partial state.
        QCOMPARE(validator->validate(text, position) == QValidator::Invalid, !accepted);
    }
};

QTEST_MAIN(TestLoginScreen)
#include "tst_login_screen.moc"
