#include "AccountLogin.h"

#include "LoginScreen.h"
#include "ProfileManager.h"

#include <QPointer>

namespace {
// Texts that are English in every language.
const QString bannedText = QStringLiteral("Account Banned");
// The login answer's `error` for a banned account (worded the other way round).
const QString bannedError = QStringLiteral("Banned Account");
} // namespace

AccountLogin::AccountLogin(LoginScreen& screen)
    : m_screen(screen) {
    connect(&m_screen, &LoginScreen::mainChanged, this, &AccountLogin::titleChanged);
    connect(&m_screen, &LoginScreen::panelChanged, this, &AccountLogin::titleChanged);
}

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
    const Main* main = m_screen.main();
    if (main && main->authUser) {
        const QString stored = m_screen.profiles().profile().UserName.value_or(QString());
        if (!stored.isEmpty()) {
            return stored;
        }
    }
    return m_screen.text("accountLogin");
}

bool AccountLogin::guestWayOpen() const {
    return m_screen.main() && !m_screen.main()->authUser;
}

void AccountLogin::open() {
    m_loginEmail = m_screen.profiles().profile().UserEmail.value_or(QString());
    m_loginPassword.clear();
    emit fieldsChanged();
    setLginButtonVisible(true);

    // The keychain answers later; by then the user may have typed or left.
    const int showing = m_screen.showing();
    m_screen.profiles().readPassword(
        [self = QPointer<AccountLogin>(this), showing](std::optional<QString> secret) {
            if (self && secret && self->m_screen.showing() == showing &&
                self->m_loginPassword.isEmpty()) {
                self->setLoginPassword(*secret);
            }
        });
}

void AccountLogin::loginButtonHandler() {
    if (m_screen.panel() != LoginScreen::Panel::Login || !m_lginButtonVisible) {
        return;
    }
    Main& main = *m_screen.main();
    if (m_loginEmail.size() < LoginScreen::minAccountLength) {
        m_screen.focus(LoginScreen::Field::LoginEmail);
        main.toast(m_screen.text("enterEmail"));
        return;
    }
    if (m_loginPassword.size() < LoginScreen::minAccountLength) {
        m_screen.focus(LoginScreen::Field::LoginPassword);
        main.toast(m_screen.text("enterPass"));
        return;
    }
    if (!LoginScreen::isValidEmail(m_loginEmail)) {
        setLoginEmail(QString());
        m_screen.focus(LoginScreen::Field::LoginEmail);
        main.toast(m_screen.text("invalidEmail"));
        return;
    }
    m_screen.setRegSpinner(true);
    setLginButtonVisible(false);
    loginUser(m_loginEmail, m_loginPassword);
}

void AccountLogin::loginUser(const QString& email, const QString& password) {
    Main& main = *m_screen.main();
    auto* request = new LoginRequest(main.services().network, m_screen.requestTimeout(), this);
    connect(request, &LoginRequest::answered, this,
            [this, request, email, password](const LoginRequest::Answer& answer) {
                request->deleteLater();
                loginAnswered(answer, email, password);
            });
    connect(request, &LoginRequest::failed, this, [this, request] {
        request->deleteLater();
        m_screen.networkError();
        m_screen.setRegSpinner(false);
        setLginButtonVisible(true);
    });
    request->send(main.regPHP, email, password, main.myLang);
}

void AccountLogin::loginAnswered(const LoginRequest::Answer& answer, const QString& email,
                                 const QString& password) {
    Main& main = *m_screen.main();
    if (answer.error == bannedError) {
        main.toast(bannedText, true);
        m_screen.alert(bannedText, {{QString(), QString()}});
        m_screen.closePanels();
        m_screen.setRegSpinner(false);
        return;
    }
    if (answer.error == QLatin1String("wrongpassword")) {
        main.toast(m_screen.text("wrongPass"));
        m_screen.alertOK(m_screen.text("wrongPass"));
        m_screen.setRegSpinner(false);
        setLginButtonVisible(true);
        return;
    }
    if (answer.login != QLatin1String("1")) {
        m_screen.alertOK(answer.error);
        m_screen.setRegSpinner(false);
        setLginButtonVisible(true);
        return;
    }
    m_screen.closePanels();
    ConnectRecord& r = main.myNCObject;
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
        if (ok) {
            r.likes = likes;
        }
    }
    if (answer.safecam == QLatin1String("true")) {
        r.safeCam = true;
    }
    if (answer.shieldcam == QLatin1String("true")) {
        r.shieldOn = true;
    }
    main.authUser = true;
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
