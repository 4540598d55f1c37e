#pragma once

#include <QObject>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QString>
#include <QtQml/qqmlregistration.h>

class LoginContext;

// The guest panel: a name and CHAT!. A name that passes the checks gets the
// screen's number and is the user's name for the chat.
class GuestEntry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the login screen")
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
    Q_PROPERTY(QValidator* nameValidator READ nameValidator CONSTANT)
    Q_PROPERTY(int nameMaxLength MEMBER nameMaxLength CONSTANT)
    Q_PROPERTY(int randNum READ randNum CONSTANT)

public:
    static constexpr int nameMaxLength = 12;
    static constexpr int minNameLength = 4;

    explicit GuestEntry(LoginContext& screen);

    // The CHAT! button.
    Q_INVOKABLE void chatButtonHandler();
    void clear() { setUserName(QString()); }

    QString userName() const { return m_userName; }
    void setUserName(const QString& text);
    QValidator* nameValidator() { return &m_nameValidator; }
    // Drawn once per screen: 0 to 9998, appended to the guest's name.
    int randNum() const { return m_randNum; }

signals:
    void userNameChanged();

private:
    LoginContext& m_screen;
    const int m_randNum;
    // Every run of characters a name may not keep.
    const QRegularExpression allowedChars;
    QString m_userName;
    QRegularExpressionValidator m_nameValidator;
};
