#pragma once

#include "AmfValue.h"
#include "Main.h"
#include "ScreenController.h"

#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The login screen: guest entry, account login, registration, password
// reset, the update prompt and the country step. Created by its view for
// every showing; the view binds to these properties and calls the
// operations, all rules live here.
class LoginScreen : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Panel panel READ panel NOTIFY panelChanged)
    Q_PROPERTY(bool updatePromptOpen READ updatePromptOpen NOTIFY panelChanged)
    Q_PROPERTY(bool screenBusy READ screenBusy NOTIFY busyChanged)
    Q_PROPERTY(bool regSpinner READ regSpinner NOTIFY busyChanged)
    // lginButton: the Sign in button of the login panel.
    Q_PROPERTY(bool lginButtonVisible READ lginButtonVisible NOTIFY busyChanged)
    Q_PROPERTY(bool regButtonVisible READ regButtonVisible NOTIFY busyChanged)
    Q_PROPERTY(QString loginTitle READ loginTitle NOTIFY panelChanged)
    Q_PROPERTY(bool guestWayOpen READ guestWayOpen NOTIFY panelChanged)
    Q_PROPERTY(QString registerTitle READ registerTitle NOTIFY fieldsChanged)

    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY fieldsChanged)
    Q_PROPERTY(QString loginEmail READ loginEmail WRITE setLoginEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString loginPassword READ loginPassword WRITE setLoginPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString nickname READ nickname WRITE setNickname NOTIFY fieldsChanged)
    Q_PROPERTY(QString regEmail READ regEmail WRITE setRegEmail NOTIFY fieldsChanged)
    Q_PROPERTY(
        QString regEmailConfirm READ regEmailConfirm WRITE setRegEmailConfirm NOTIFY fieldsChanged)
    Q_PROPERTY(QString gender READ gender WRITE setGender NOTIFY fieldsChanged)
    Q_PROPERTY(QString resetEmail READ resetEmail WRITE setResetEmail NOTIFY fieldsChanged)

    // Typing rules of the fields.
    Q_PROPERTY(QValidator* nameValidator READ nameValidator CONSTANT)
    Q_PROPERTY(QValidator* nicknameValidator READ nicknameValidator CONSTANT)
    Q_PROPERTY(QValidator* emailValidator READ emailValidator CONSTANT)
    Q_PROPERTY(int nameMaxLength MEMBER nameMaxLength CONSTANT)
    Q_PROPERTY(int nicknameMaxLength MEMBER nicknameMaxLength CONSTANT)
    Q_PROPERTY(int randNum READ randNum CONSTANT)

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

    static constexpr int nameMaxLength = 12;
    static constexpr int nicknameMaxLength = 15;
    static constexpr int minNameLength = 4;
    static constexpr int minAccountLength = 5;
    static constexpr const char* GO_HOMESCREEN = "goHomeScreen";
    static constexpr const char* passwordKey = "UserPass";

    explicit LoginScreen(QObject* parent = nullptr);
    ~LoginScreen() override;

    // Requests made from now on give up after this long (tests shorten it).
    void setRequestTimeout(int ms) { m_requestTimeoutMs = ms; }

    void initialize() override;
    Q_INVOKABLE void showUserNameInput();
    Q_INVOKABLE void chatButtonHandler();
    Q_INVOKABLE void updateNeeded();
    Q_INVOKABLE void notNow();
    Q_INVOKABLE void updateNow();
    Q_INVOKABLE void showLogin();
    Q_INVOKABLE void showRegister();
    Q_INVOKABLE void showReset();
    // The panels' buttons: Sign in, SIGN UP, reset.
    Q_INVOKABLE void loginButtonHandler();
    Q_INVOKABLE void regButtonHandler();
    Q_INVOKABLE void resetButtonHandler();

    // The word found in `name` (after lowering and the look-alike table);
    // on a hit `field` is cleared and `invalidName` shown. The empty text
    // when nothing is found, and also for a hit on an empty list entry:
    // callers look at the field, not at the result.
    QString checkName(const QString& name, Field field);
    static bool isValidEmail(const QString& text);
    // Every listed code contained in `code` (after the look-alike table)
    // makes the user's gender "male".
    void checkISO(const QString& code);
    void getCountryName();

    Panel panel() const { return m_panel; }
    bool updatePromptOpen() const { return m_updatePrompt; }
    bool screenBusy() const { return m_screenBusy; }
    bool regSpinner() const { return m_regSpinner; }
    bool lginButtonVisible() const { return m_lginButtonVisible; }
    bool regButtonVisible() const { return m_regButtonVisible; }
    QString loginTitle() const;
    // Close button and register link of the login panel: guests only.
    bool guestWayOpen() const;
    QString registerTitle() const { return QStringLiteral("@") + m_nickname; }

    QString userName() const { return m_userName; }
    void setUserName(const QString& text);
    QString loginEmail() const { return m_loginEmail; }
    void setLoginEmail(const QString& text);
    QString loginPassword() const { return m_loginPassword; }
    void setLoginPassword(const QString& text);
    QString nickname() const { return m_nickname; }
    void setNickname(const QString& text);
    QString regEmail() const { return m_regEmail; }
    void setRegEmail(const QString& text);
    QString regEmailConfirm() const { return m_regEmailConfirm; }
    void setRegEmailConfirm(const QString& text);
    QString gender() const { return m_gender; }
    void setGender(const QString& gender);
    QString resetEmail() const { return m_resetEmail; }
    void setResetEmail(const QString& text);

    QValidator* nameValidator() { return &m_nameValidator; }
    QValidator* nicknameValidator() { return &m_nicknameValidator; }
    QValidator* emailValidator() { return &m_emailValidator; }
    int randNum() const { return m_randNum; }

signals:
    void panelChanged();
    void busyChanged();
    void fieldsChanged();
    void focusRequested(LoginScreen::Field field);

private:
    void setPanel(Panel panel);
    void setField(QString& member, const QString& text);
    void setBusy(bool screenBusy, bool regSpinner, bool lginButton, bool regButton);
    QString text(const char* key) const;
    // Alerts go to Main's queue, which outlives this screen: an answer that
    // arrives after the screen was disposed is dropped.
    void alert(const QString& message, const QList<AlertButton>& buttons,
               std::function<void(const QString&)> answer = {});
    void alertOK(const QString& message);
    void focus(Field field) { emit focusRequested(field); }
    void clearField(Field field);
    ConnectRecord& record();
    void saveProfile();

    void loginUser(const QString& email, const QString& password);
    void regUser(const QString& name, const QString& email, const QString& gender);
    void resetPW(const QString& email);
    void countryAnswered(const QString& country, const QString& code);
    void onCountryError();
    void networkError();
    void goHome();

    rtmp::AmfObject tempObject;
    const int m_randNum;
    const QRegularExpression allowedChars;
    int m_requestTimeoutMs;

    Panel m_panel = Panel::None;
    int m_showing = 0; // counts panel openings, so late keychain reads find their panel gone
    bool m_updatePrompt = false;
    bool m_screenBusy = false;
    bool m_regSpinner = false;
    bool m_lginButtonVisible = true;
    bool m_regButtonVisible = true;

    QString m_userName;
    QString m_loginEmail;
    QString m_loginPassword;
    QString m_nickname;
    QString m_regEmail;
    QString m_regEmailConfirm;
    QString m_gender = QStringLiteral("male");
    QString m_resetEmail;

    QRegularExpressionValidator m_nameValidator;
    QRegularExpressionValidator m_nicknameValidator;
    QRegularExpressionValidator m_emailValidator;
};
