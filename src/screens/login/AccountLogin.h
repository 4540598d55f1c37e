#pragma once

#include "LoginRequest.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class LoginContext;

// The login panel: e-mail and password, Sign in, and the login request
// with every answer it can get.
class AccountLogin : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the login screen")
    Q_PROPERTY(QString loginEmail READ loginEmail WRITE setLoginEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString loginPassword READ loginPassword WRITE setLoginPassword NOTIFY fieldsChanged)
    // lginButton: the panel's Sign in button.
    Q_PROPERTY(bool lginButtonVisible READ lginButtonVisible NOTIFY lginButtonVisibleChanged)
    Q_PROPERTY(QString loginTitle READ loginTitle NOTIFY titleChanged)
    // The close button and the register link: guests only.
    Q_PROPERTY(bool guestWayOpen READ guestWayOpen NOTIFY titleChanged)

public:
    explicit AccountLogin(LoginContext& screen);

    // Fills the fields for a new opening of the panel.
    void open();
    // The Sign in button.
    Q_INVOKABLE void loginButtonHandler();

    QString loginEmail() const { return m_loginEmail; }
    void setLoginEmail(const QString& text);
    QString loginPassword() const { return m_loginPassword; }
    void setLoginPassword(const QString& text);
    bool lginButtonVisible() const { return m_lginButtonVisible; }
    void setLginButtonVisible(bool visible);
    QString loginTitle() const;
    bool guestWayOpen() const;

signals:
    void fieldsChanged();
    void lginButtonVisibleChanged();
    void titleChanged();

private:
    void loginUser(const QString& email, const QString& password);
    void loginAnswered(const LoginRequest::Answer& answer, const QString& email,
                       const QString& password);

    LoginContext& m_screen;
    QString m_loginEmail;
    QString m_loginPassword;
    bool m_lginButtonVisible = true;
};
