/*
 * Checks the typed address and, if it passes, hands the panel over to login and sends one
 * ResetRequest. Each outcome comes back as a signal that frees the request and reports through the
 * LoginContext, by toast or alert.
 */
#include "PasswordReset.h"

#include "LoginContext.h"
#include "ResetRequest.h"

PasswordReset::PasswordReset(LoginContext& screen)
    : m_screen(screen) {}

void PasswordReset::setResetEmail(const QString& text) {
    if (m_resetEmail != text) {
        m_resetEmail = text;
        emit resetEmailChanged();
    }
}

void PasswordReset::resetButtonHandler() {
    if (!m_screen.isOpen(LoginContext::Panel::Reset)) {
        return;
    }
    if (m_resetEmail.isEmpty()) {
        m_screen.focus(LoginContext::Field::ResetEmail);
        m_screen.toast(m_screen.text("enterEmail"));
        return;
    }
    if (!LoginForm::isValidEmail(m_resetEmail)) {
        m_screen.focus(LoginContext::Field::ResetEmail);
        m_screen.toast(m_screen.text("invalidEmail"));
        return;
    }
    // The copy keeps the address whatever showLogin() does to this panel's field, since resetPW()
    // runs after it.
    const QString email = m_resetEmail;
    m_screen.showLogin();
    resetPW(email);
}

void PasswordReset::resetPW(const QString& email) {
    const SignInTarget target = m_screen.signInTarget();
    auto* request = new ResetRequest(target.network, target.timeoutMs, this);
    // Connected before send(). deleteLater() is used because the request is still inside its own
    // signal when these handlers run.
    connect(request, &ResetRequest::notFound, this, [this, request, email] {
        request->deleteLater();
        m_screen.toast(email + QStringLiteral(" not found"), true);
    });
    connect(request, &ResetRequest::sent, this, [this, request, email] {
        request->deleteLater();
        m_screen.toast(QStringLiteral("New password sent to: ") + email, true);
        m_screen.alertOK(m_screen.text("passWillBeSent") + QStringLiteral(": ") + email);
    });
    connect(request, &ResetRequest::failed, this, [this, request] {
        request->deleteLater();
        m_screen.networkError();
    });
    request->send(target.regPHP, email, target.lang);
}
