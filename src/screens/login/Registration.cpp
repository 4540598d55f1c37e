/*
 * Holds the register panel's fields and runs a sign-up in three steps. regButtonHandler() checks
 * the fields, an alert asks for confirmation, and regUser() sends the request. While the request
 * runs, the hidden SIGN UP button doubles as the guard against a second one; a refusal or failure
 * shows it again, and after a success it stays hidden until clear().
 */
#include "Registration.h"

#include "LoginContext.h"
#include "ProfileManager.h"
#include "RegisterRequest.h"

#include <QRegularExpression>

// %1 becomes nicknameMaxLength, so the pattern ends in {0,15}. The lower bound of 0 lets the field
// be emptied; the minimum length is checked in regButtonHandler(). "@" is not among the
// characters, as it is added later.
Registration::Registration(LoginContext& screen)
    : m_screen(screen)
    , m_nicknameValidator(QRegularExpression(QRegularExpression::anchoredPattern(
          QStringLiteral(R"([A-Za-z0-9~!$#_(){}\[\]]{0,%1})").arg(nicknameMaxLength)))) {}

// Writing back an equal text emits nothing, so a two-way binding in the view settles.
void Registration::setField(QString& member, const QString& text) {
    if (member != text) {
        member = text;
        emit fieldsChanged();
    }
}

void Registration::setNickname(const QString& text) {
    setField(m_nickname, text);
}

void Registration::setRegEmail(const QString& text) {
    setField(m_regEmail, text);
}

void Registration::setRegEmailConfirm(const QString& text) {
    setField(m_regEmailConfirm, text);
}

// Anything but "female" is stored as "male", so m_gender holds one of these two.
void Registration::setGender(const QString& gender) {
    // The radio group always has one choice.
    setField(m_gender,
             gender == QLatin1String("female") ? QStringLiteral("female") : QStringLiteral("male"));
}

void Registration::setRegButtonVisible(bool visible) {
    if (m_regButtonVisible != visible) {
        m_regButtonVisible = visible;
        emit regButtonVisibleChanged();
    }
}

// Writes the members directly so that the view gets one fieldsChanged() instead of four.
void Registration::clear() {
    m_nickname.clear();
    m_regEmail.clear();
    m_regEmailConfirm.clear();
    m_gender = QStringLiteral("male");
    emit fieldsChanged();
    setRegButtonVisible(true);
}

void Registration::regButtonHandler() {
    if (!m_screen.isOpen(LoginContext::Panel::Register) || !m_regButtonVisible) {
        return;
    }
    // A hit clears the nickname; the length check below then refuses it.
    if (m_screen.checkName(m_nickname)) {
        setNickname(QString());
    }
    // Only the confirmation is tested for being empty: an empty first address beside a filled
    // confirmation fails the comparison that follows.
    if (m_regEmailConfirm.isEmpty()) {
        m_screen.toast(m_screen.text("confirmEmail"));
        m_screen.focus(LoginContext::Field::RegEmailConfirm);
        return;
    }
    if (m_regEmail != m_regEmailConfirm) {
        m_screen.toast(m_screen.text("emailDontMatch"));
        m_screen.focus(LoginContext::Field::RegEmail);
        return;
    }
    if (m_nickname.size() < LoginForm::minAccountLength) {
        m_screen.focus(LoginContext::Field::Nickname);
        m_screen.toast(m_screen.text("nameTooShort"));
        return;
    }
    if (!LoginForm::isValidEmail(m_regEmail)) {
        m_screen.focus(LoginContext::Field::RegEmail);
        m_screen.toast(m_screen.text("invalidEmail"));
        return;
    }
    // Taken before the alert opens, so what is sent is what was checked and shown, even if the
    // fields change meanwhile.
    const QString name = QStringLiteral("@") + m_nickname;
    const QString email = m_regEmail;
    const QString gender = m_gender;
    m_screen.alert(m_screen.text("passWillBeSent") + QStringLiteral(": ") + email,
                   {{m_screen.text("cancel"), QStringLiteral("NO")},
                    {m_screen.text("register"), QStringLiteral("YES")}},
                   [this, name, email, gender](const QString& answer) {
                       // The panel may have closed while the alert was up; a late YES then sends
                       // nothing.
                       if (answer == QLatin1String("YES") &&
                           m_screen.isOpen(LoginContext::Panel::Register)) {
                           m_screen.setBusy(true);
                           setRegButtonVisible(false);
                           regUser(name, email, gender);
                       }
                   });
}

void Registration::regUser(const QString& name, const QString& email, const QString& gender) {
    const SignInTarget target = m_screen.signInTarget();
    auto* request = new RegisterRequest(target.network, target.timeoutMs, this);
    connect(request, &RegisterRequest::accepted, this, [this, request, email] {
        request->deleteLater();
        m_screen.setBusy(false);
        // Uses the captured address, not m_regEmail, which may have changed since the request went
        // out.
        m_screen.profiles().update([&](Profile& p) { p.UserEmail = email; });
        m_screen.showLogin();
        m_screen.alertOK(m_screen.text("regSuccess") + QStringLiteral(" ") + email);
    });
    // The fields are left as they are, so the user can correct them and press SIGN UP again.
    connect(request, &RegisterRequest::refused, this, [this, request](const QString& message) {
        request->deleteLater();
        m_screen.setBusy(false);
        setRegButtonVisible(true);
        m_screen.alertOK(message);
    });
    connect(request, &RegisterRequest::failed, this, [this, request] {
        request->deleteLater();
        m_screen.setBusy(false);
        setRegButtonVisible(true);
        m_screen.networkError();
    });
    request->send(target.regPHP, name, gender, email, target.lang);
}
