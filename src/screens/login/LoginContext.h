#pragma once

#include "Alerts.h"
#include "ConnectRecord.h"
#include "LoginForm.h"
#include "SignInRequest.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class ProfileManager;

// What the login panels use of their screen, and no more: texts, notices
// and the alert, the user, the panel on show with its focus and spinner,
// the requests' target and the way into the chat. The screen hands itself
// in as this, so no panel knows the frame.
class LoginContext {
public:
    using Panel = LoginForm::Panel;
    using Field = LoginForm::Field;

    // A text of the user's language; empty before the language is in.
    virtual QString text(const char* key) const = 0;
    // A brief notice; an empty one is not shown.
    virtual void toast(const QString& message, bool longNotice = false) const = 0;
    // An answer that arrives after the screen is gone is dropped.
    virtual void alert(const QString& message, const QList<AlertButton>& buttons,
                       std::function<void(const QString&)> answer = {}) = 0;
    void alertOK(const QString& message);
    void networkError();

    virtual ProfileManager& profiles() const = 0;
    // The user as the chat will know them.
    virtual ConnectRecord& record() const = 0;
    // Signed in with an account on this device, now or in an earlier run.
    virtual bool authUser() const = 0;
    virtual void setAuthUser() = 0;
    // The word of the bad-word list found in `name` (after lowering and the
    // look-alike table), with the toast `invalidName` shown; nothing when
    // the name is clean.
    virtual std::optional<QString> checkName(const QString& name) = 0;

    virtual bool isOpen(Panel panel) const = 0;
    // Counts panel openings, so that late answers find their panel gone.
    virtual int showing() const = 0;
    virtual void focus(Field field) = 0;
    // The spinner of the login or register panel while a request runs.
    virtual void setBusy(bool busy) = 0;
    virtual void showLogin() = 0;
    virtual void closePanels() = 0;
    // Opens the update prompt when the configuration asks for a newer app;
    // false when none is needed.
    virtual bool offerUpdate() = 0;

    virtual SignInTarget signInTarget() const = 0;
    // After an entry: the screen's spinner and the country step, then the chat.
    virtual void enterChat() = 0;

protected:
    ~LoginContext() = default;
};
