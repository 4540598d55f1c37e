/*
 * Declares the state behind the register panel and the handlers that act on it. The view binds to
 * the properties, whose setters emit only on a real change. The four fields and the title derived
 * from the nickname share one signal, while the button's visibility has its own. The screen is
 * reached only through LoginContext.
 */
#pragma once

#include <QObject>
#include <QRegularExpressionValidator>
#include <QString>
#include <QtQml/qqmlregistration.h>

class LoginContext;

// The register panel: nickname, e-mail twice and the gender; the password
// reaches the user by e-mail.
class Registration : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the login screen")
    Q_PROPERTY(QString nickname READ nickname WRITE setNickname NOTIFY fieldsChanged)
    Q_PROPERTY(QString regEmail READ regEmail WRITE setRegEmail NOTIFY fieldsChanged)
    Q_PROPERTY(
        QString regEmailConfirm READ regEmailConfirm WRITE setRegEmailConfirm NOTIFY fieldsChanged)
    Q_PROPERTY(QString gender READ gender WRITE setGender NOTIFY fieldsChanged)
    Q_PROPERTY(QString registerTitle READ registerTitle NOTIFY fieldsChanged)
    // regButton: the panel's SIGN UP button.
    Q_PROPERTY(bool regButtonVisible READ regButtonVisible NOTIFY regButtonVisibleChanged)
    Q_PROPERTY(QValidator* nicknameValidator READ nicknameValidator CONSTANT)
    Q_PROPERTY(int nicknameMaxLength MEMBER nicknameMaxLength CONSTANT)

public:
    // Goes into the validator's pattern and is also a property, so the view and the pattern share
    // one limit.
    static constexpr int nicknameMaxLength = 15;

    // Keeps a reference to the screen, which must outlive the panel.
    explicit Registration(LoginContext& screen);

    // Empties the fields and shows SIGN UP, for a new opening of the panel.
    void clear();
    // The SIGN UP button.
    Q_INVOKABLE void regButtonHandler();

    QString nickname() const { return m_nickname; }
    // Stores the text unchecked; the character rule acts only where the view applies
    // nicknameValidator.
    void setNickname(const QString& text);
    QString regEmail() const { return m_regEmail; }
    void setRegEmail(const QString& text);
    QString regEmailConfirm() const { return m_regEmailConfirm; }
    void setRegEmailConfirm(const QString& text);
    QString gender() const { return m_gender; }
    void setGender(const QString& gender);
    // Follows the nickname through fieldsChanged(): "Ann" gives "@Ann", an empty nickname a bare
    // "@".
    QString registerTitle() const { return QStringLiteral("@") + m_nickname; }
    bool regButtonVisible() const { return m_regButtonVisible; }
    void setRegButtonVisible(bool visible);
    // The validator is a member of the panel, so callers must not delete it.
    QValidator* nicknameValidator() { return &m_nicknameValidator; }

signals:
    void fieldsChanged();
    void regButtonVisibleChanged();

private:
    void setField(QString& member, const QString& text);
    void regUser(const QString& name, const QString& email, const QString& gender);

    LoginContext& m_screen;
    QString m_nickname;
    QString m_regEmail;
    QString m_regEmailConfirm;
    QString m_gender = QStringLiteral("male");
    // Also a lock: regButtonHandler() does nothing while this is false.
    bool m_regButtonVisible = true;
    QRegularExpressionValidator m_nicknameValidator;
};
