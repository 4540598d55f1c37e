#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class LoginContext;

// The reset panel: an e-mail address to which the host sends a new
// password.
class PasswordReset : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the login screen")
    Q_PROPERTY(QString resetEmail READ resetEmail WRITE setResetEmail NOTIFY resetEmailChanged)

public:
    explicit PasswordReset(LoginContext& screen);

    void clear() { setResetEmail(QString()); }
    // The panel's button.
    Q_INVOKABLE void resetButtonHandler();

    QString resetEmail() const { return m_resetEmail; }
    void setResetEmail(const QString& text);

signals:
    void resetEmailChanged();

private:
    void resetPW(const QString& email);

    LoginContext& m_screen;
    QString m_resetEmail;
};
