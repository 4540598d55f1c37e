#pragma once

#include "AccountLogin.h"
#include "Alerts.h"
#include "GuestEntry.h"
#include "Main.h"
#include "PasswordReset.h"
#include "Registration.h"
#include "ScreenController.h"

#include <QObject>
#include <QRegularExpressionValidator>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class CountryStep;
class ProfileManager;

// The login screen's frame: which panel is open, the update prompt, the
// screen's spinner and the ways out. Each panel is its own object (guest
// entry, account login, registration, password reset) and so is the country
// step; the frame makes them and opens one panel at a time. The view
// creates one for every showing.
class LoginScreen : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Panel panel READ panel NOTIFY panelChanged)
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
    enum class Panel { None, Guest, Login, Register, Reset };
    Q_ENUM(Panel)
    enum class Field {
        GuestName,
        LoginEmail,
        LoginPassword,
        Nickname,
        RegEmail,
        RegEmailConfirm,
        ResetEmail
    };
    Q_ENUM(Field)

    // The shortest e-mail address, password and nickname an account takes.
    static constexpr int minAccountLength = 5;

    explicit LoginScreen(QObject* parent = nullptr);
    ~LoginScreen() override;

    // Requests made from now on give up after this long (tests shorten it).
    void setRequestTimeout(int ms) { m_requestTimeoutMs = ms; }
    int requestTimeout() const { return m_requestTimeoutMs; }

    void initialize() override;
    Q_INVOKABLE void showUserNameInput();
    Q_INVOKABLE void showLogin();
    Q_INVOKABLE void showRegister();
    Q_INVOKABLE void showReset();
    Q_INVOKABLE void updateNeeded();
    Q_INVOKABLE void notNow();
    Q_INVOKABLE void updateNow();
    // After an entry: closes the panels, shows the screen's spinner and runs
    // the country step, which ends in "goHomeScreen".
    void enterChat();

    // The word of the bad-word list found in `name` (after lowering and the
    // look-alike table), with the toast `invalidName` shown; nothing when
    // the name is clean. An empty list entry is found in every name.
    std::optional<QString> checkName(const QString& name);
    static bool isValidEmail(const QString& text);

    Panel panel() const { return m_panel; }
    // Counts panel openings, so that late answers find their panel gone.
    int showing() const { return m_showing; }
    bool updatePromptOpen() const { return m_updatePrompt; }
    bool screenBusy() const { return m_screenBusy; }
    bool regSpinner() const { return m_regSpinner; }
    void setRegSpinner(bool shown);

    GuestEntry* guestEntry() const { return m_guest.get(); }
    AccountLogin* accountLogin() const { return m_login.get(); }
    Registration* registration() const { return m_register.get(); }
    PasswordReset* passwordReset() const { return m_reset.get(); }
    CountryStep* countryStep() const { return m_country.get(); }
    QValidator* emailValidator() { return &m_emailValidator; }

    // What the panels share: texts, notices, alerts, the profile.
    QString text(const char* key) const;
    // Alerts go to Main's queue, which outlives this screen: an answer that
    // arrives after the screen was disposed is dropped.
    void alert(const QString& message, const QList<AlertButton>& buttons,
               std::function<void(const QString&)> answer = {});
    void alertOK(const QString& message);
    void networkError();
    void focus(Field field) { emit focusRequested(field); }
    void closePanels() { setPanel(Panel::None); }
    ProfileManager& profiles() const;

signals:
    void panelChanged();
    void busyChanged();
    void focusRequested(LoginScreen::Field field);

private:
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
