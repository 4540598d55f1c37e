#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The login screen's panels and fields by name, and the rules its fields
// share: one home for the frame, its panels and the views.
namespace LoginForm {
Q_NAMESPACE
QML_ELEMENT

enum class Panel { None, Guest, Login, Register, Reset };
Q_ENUM_NS(Panel)

enum class Field {
    GuestName,
    LoginEmail,
    LoginPassword,
    Nickname,
    RegEmail,
    RegEmailConfirm,
    ResetEmail
};
Q_ENUM_NS(Field)

// The shortest e-mail address, password and nickname an account takes.
constexpr int minAccountLength = 5;

bool isValidEmail(const QString& text);
} // namespace LoginForm
