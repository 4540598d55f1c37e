#pragma once

#include "AccountLogin.h"
#include "GuestEntry.h"
#include "LoginContext.h"
#include "LoginForm.h"
#include "Main.h"
#include "PasswordReset.h"
#include "Registration.h"
#include "ScreenController.h"

#include <QObject>
#include <QRegularExpressionValidator>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class CountryStep;

// The login screen's frame: which panel is open, the update prompt, the
// screen's spinner and the ways out. Each panel is its own object (guest
// entry, account login, registration, password reset) and so is the country
// step; the frame makes them, hands each panel itself as its LoginContext,
// hands the country step the user it fills in and opens one panel at a
// time. The view creates one for every showing.
class LoginScreen : public ScreenController, public LoginContext {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LoginForm::Panel panel READ panel NOTIFY panelChanged)
    Q_PROPERTY(bool updatePromptOpen READ updatePromptOpen NOTIFY panelChanged)
    Q_PROPERTY(bool screenBusy READ screenBusy NOTIFY busyChanged)
    // regSpinner: the spinner of the login or register panel while a request runs.
    Q_PROPERTY(bool regSpinner READ regSpinner NOTIFY busyChanged)
    Q_PROPERTY(GuestEntry* guestEntry READ guestEntry CONSTANT)
    Q_PROPERTY(AccountLogin* accountLogin READ accountLogin CONSTANT)
    Q_PROPERTY(Registration* registration READ registration CONSTANT)
    Q_PROPERTY(PasswordReset* passwordReset READ passwordReset CONSTANT)
    // The typing rule of every e-mail field.
    Q_PROPERTY(QValidator* emailValidator READ emailValidator CONSTANT)

public:
    explicit LoginScreen(QObject* parent = nullptr);
    ~LoginScreen() override;

    // Requests made from now on give up after this long (tests shorten it).
    void setRequestTimeout(int ms) { m_requestTimeoutMs = ms; }

    void initialize() override;
    Q_INVOKABLE void showUserNameInput();
    Q_INVOKABLE void showLogin() override;
    Q_INVOKABLE void showRegister();
    Q_INVOKABLE void showReset();
    Q_INVOKABLE void updateNeeded();
    Q_INVOKABLE void notNow();
    Q_INVOKABLE void updateNow();

    LoginForm::Panel panel() const { return m_panel; }
    bool updatePromptOpen() const { return m_updatePrompt; }
    bool screenBusy() const { return m_screenBusy; }
    bool regSpinner() const { return m_regSpinner; }

    GuestEntry* guestEntry() const { return m_guest.get(); }
    AccountLogin* accountLogin() const { return m_login.get(); }
    Registration* registration() const { return m_register.get(); }
    PasswordReset* passwordReset() const { return m_reset.get(); }
    QValidator* emailValidator() { return &m_emailValidator; }

signals:
    void panelChanged();
    void busyChanged();
    void focusRequested(LoginForm::Field field);

private:
    // What the panels use of the screen.
    QString text(const char* key) const override;
    void toast(const QString& message, bool longNotice) const override;
    void alert(const QString& message, const QList<AlertButton>& buttons,
               std::function<void(const QString&)> answer) override;
    ProfileManager& profiles() const override;
    ConnectRecord& record() const override;
    bool authUser() const override;
    void setAuthUser() override;
    std::optional<QString> checkName(const QString& name) override;
    bool isOpen(Panel panel) const override { return m_panel == panel; }
    int showing() const override { return m_showing; }
    void focus(Field field) override { emit focusRequested(field); }
    void setBusy(bool busy) override;
    void closePanels() override { setPanel(Panel::None); }
    bool offerUpdate() override;
    SignInTarget signInTarget() const override;
    void enterChat() override;

    void setPanel(Panel panel);
    void setScreenBusy(bool busy);

    std::unique_ptr<GuestEntry> m_guest;
    std::unique_ptr<AccountLogin> m_login;
    std::unique_ptr<Registration> m_register;
    std::unique_ptr<PasswordReset> m_reset;
    std::unique_ptr<CountryStep> m_country;
    int m_requestTimeoutMs;
    QRegularExpressionValidator m_emailValidator;

    Panel m_panel = Panel::None;
    int m_showing = 0;
    bool m_updatePrompt = false;
    bool m_screenBusy = false;
    bool m_regSpinner = false;
};
