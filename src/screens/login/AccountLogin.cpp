/*
 * Takes the sign-in panel from its opening through the field checks to the host's answer. open()
 * fills the fields, a button press checks them and starts a request, and loginAnswered either
 * shows why the host refused or writes the account into the connect record and the profile before
 * entering the chat. The hidden button doubles as the guard against a second request, so a path
 * that leaves the panel open has to show it again.
 */
#include "AccountLogin.h"

#include "LoginContext.h"
#include "ProfileManager.h"

#include <QPointer>

namespace {
// Texts that are English in every language.
const QString bannedText = QStringLiteral("Account Banned");
// The login answer's `error` for a banned account (worded the other way round).
const QString bannedError = QStringLiteral("Banned Account");
} // namespace

AccountLogin::AccountLogin(LoginContext& screen)
    : m_screen(screen) {}

void AccountLogin::setLoginEmail(const QString& text) {
    if (m_loginEmail != text) {
        m_loginEmail = text;
        emit fieldsChanged();
    }
}

void AccountLogin::setLoginPassword(const QString& text) {
    if (m_loginPassword != text) {
        m_loginPassword = text;
        emit fieldsChanged();
    }
}

void AccountLogin::setLginButtonVisible(bool visible) {
    if (m_lginButtonVisible != visible) {
        m_lginButtonVisible = visible;
        emit lginButtonVisibleChanged();
    }
}

QString AccountLogin::loginTitle() const {
    if (m_screen.authUser()) {
        // A signed-in user whose stored name is missing or empty falls through to the general
        // title.
        const QString stored = m_screen.profiles().profile().UserName.value_or(QString());
        if (!stored.isEmpty()) {
            return stored;
        }
    }
    return m_screen.text("accountLogin");
}

bool AccountLogin::guestWayOpen() const {
    return !m_screen.authUser();
}

void AccountLogin::open() {
    // The members are set directly, not through the setters, so that one signal covers both
    // fields.
    m_loginEmail = m_screen.profiles().profile().UserEmail.value_or(QString());
    m_loginPassword.clear();
    emit fieldsChanged();
    setLginButtonVisible(true);

    // The keychain answers later; by then the user may have typed or left.
    const int showing = m_screen.showing();
    m_screen.profiles().readPassword(
        [self = QPointer<AccountLogin>(this), showing](std::optional<QString> secret) {
            // The pointer check covers this object being destroyed, the count a panel left or
            // reopened: asked at count 3 and answered at count 4, the secret is dropped. A
            // password typed meanwhile wins over the stored one.
            if (self && secret && self->m_screen.showing() == showing &&
                self->m_loginPassword.isEmpty()) {
                self->setLoginPassword(*secret);
            }
        });
}

void AccountLogin::loginButtonHandler() {
    if (!m_screen.isOpen(LoginContext::Panel::Login) || !m_lginButtonVisible) {
        return;
    }
    // Lengths are tested before the pattern: "abcd" stops here and keeps its text, while "abcde"
    // goes on and is refused below for want of an @, which empties the field.
    if (m_loginEmail.size() < LoginForm::minAccountLength) {
        m_screen.focus(LoginContext::Field::LoginEmail);
        m_screen.toast(m_screen.text("enterEmail"));
        return;
    }
    if (m_loginPassword.size() < LoginForm::minAccountLength) {
        m_screen.focus(LoginContext::Field::LoginPassword);
        m_screen.toast(m_screen.text("enterPass"));
        return;
    }
    if (!LoginForm::isValidEmail(m_loginEmail)) {
        setLoginEmail(QString());
        m_screen.focus(LoginContext::Field::LoginEmail);
        m_screen.toast(m_screen.text("invalidEmail"));
        return;
    }
    m_screen.setBusy(true);
    setLginButtonVisible(false);
    loginUser(m_loginEmail, m_loginPassword);
}

void AccountLogin::loginUser(const QString& email, const QString& password) {
    const SignInTarget target = m_screen.signInTarget();
    auto* request = new LoginRequest(target.network, target.timeoutMs, this);
    // E-mail and password are captured by value, so what gets saved after a success is what was
    // sent, even if the fields were edited meanwhile.
    connect(request, &LoginRequest::answered, this,
            [this, request, email, password](const LoginRequest::Answer& answer) {
                // The request is still emitting this signal, so it may only be deleted once
                // control is back in the event loop.
                request->deleteLater();
                loginAnswered(answer, email, password);
            });
    connect(request, &LoginRequest::failed, this, [this, request] {
        request->deleteLater();
        m_screen.networkError();
        m_screen.setBusy(false);
        setLginButtonVisible(true);
    });
    request->send(target.regPHP, email, password, target.lang);
}

void AccountLogin::loginAnswered(const LoginRequest::Answer& answer, const QString& email,
                                 const QString& password) {
    if (answer.error == bannedError) {
        m_screen.toast(bannedText, true);
        m_screen.alert(bannedText, {{QString(), QString()}});
        m_screen.closePanels();
        m_screen.setBusy(false);
        // The button stays hidden here because the panel is closed; open() shows it again.
        return;
    }
    if (answer.error == QLatin1String("wrongpassword")) {
        m_screen.toast(m_screen.text("wrongPass"));
        m_screen.alertOK(m_screen.text("wrongPass"));
        m_screen.setBusy(false);
        setLginButtonVisible(true);
        return;
    }
    // An answer without a login variable parses to an empty text and so counts as a refusal too.
    if (answer.login != QLatin1String("1")) {
        m_screen.alertOK(answer.error);
        m_screen.setBusy(false);
        setLginButtonVisible(true);
        return;
    }
    m_screen.closePanels();
    ConnectRecord& r = m_screen.record();
    // Variables the host left out keep the record's earlier values.
    if (answer.UserName) {
        r.UserName = *answer.UserName;
    }
    if (answer.gender) {
        r.myGender = *answer.gender;
    }
    if (answer.picurl) {
        r.myPicURL = *answer.picurl;
    }
    if (answer.likes) {
        bool ok = false;
        const double likes = answer.likes->toDouble(&ok);
        // Text that is no number, such as "12a", leaves the earlier count standing.
        if (ok) {
            r.likes = likes;
        }
    }
    // The two camera flags are only switched on here; another value, or none, leaves them as they
    // were.
    if (answer.safecam == QLatin1String("true")) {
        r.safeCam = true;
    }
    if (answer.shieldcam == QLatin1String("true")) {
        r.shieldOn = true;
    }
    m_screen.setAuthUser();
    // Record and profile must be complete before enterChat, which with a stored country finishes
    // the country step within the same call.
    m_screen.profiles().update([&](Profile& p) {
        if (answer.UserName) {
            p.UserName = *answer.UserName;
        }
        if (answer.gender) {
            p.myGender = *answer.gender;
        }
        p.authUser = true;
        p.UserEmail = email;
    });
    m_screen.profiles().savePassword(password);
    m_screen.enterChat();
}
