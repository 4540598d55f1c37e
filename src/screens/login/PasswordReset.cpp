#include "PasswordReset.h"

#include "LoginScreen.h"
#include "ResetRequest.h"

PasswordReset::PasswordReset(LoginScreen& screen)
    : m_screen(screen) {}

void PasswordReset::setResetEmail(const QString& text) {
    if (m_resetEmail != text) {
        m_resetEmail = text;
        emit resetEmailChanged();
    }
}

void PasswordReset::resetButtonHandler() {
    if (m_screen.panel() != LoginScreen::Panel::Reset) {
        return;
    }
    Main& main = *m_screen.main();
    if (m_resetEmail.isEmpty()) {
        m_screen.focus(LoginScreen::Field::ResetEmail);
        main.toast(m_screen.text("enterEmail"));
        return;
    }
    if (!LoginScreen::isValidEmail(m_resetEmail)) {
        m_screen.focus(LoginScreen::Field::ResetEmail);
        main.toast(m_screen.text("invalidEmail"));
        return;
    }
    const QString email = m_resetEmail;
    m_screen.showLogin();
    resetPW(email);
}

void PasswordReset::resetPW(const QString& email) {
    Main& main = *m_screen.main();
    auto* request = new ResetRequest(main.services().network, m_screen.requestTimeout(), this);
    connect(request, &ResetRequest::notFound, this, [this, request, email] {
        request->deleteLater();
        m_screen.main()->toast(email + QStringLiteral(" not found"), true);
    });
    connect(request, &ResetRequest::sent, this, [this, request, email] {
        request->deleteLater();
        m_screen.main()->toast(QStringLiteral("New password sent to: ") + email, true);
        m_screen.alertOK(m_screen.text("passWillBeSent") + QStringLiteral(": ") + email);
    });
    connect(request, &ResetRequest::failed, this, [this, request] {
        request->deleteLater();
        m_screen.networkError();
    });
    request->send(main.regPHP, email, main.myLang);
}
