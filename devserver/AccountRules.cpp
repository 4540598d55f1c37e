#include "AccountRules.h"

#include <QRegularExpression>

namespace AccountRules {

QString nameProblem(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^@[A-Za-z0-9~!$#_(){}\\[\\]]{5,15}$"));
    if (!pattern.match(name).hasMatch())
        return QStringLiteral("A name is @ followed by 5 to 15 letters, digits or ~!$#_(){}[]");
    return {};
}

QString genderProblem(const QString& gender) {
    if (gender != QLatin1String("male") && gender != QLatin1String("female"))
        return QStringLiteral("Choose male or female");
    return {};
}

QString emailProblem(const QString& email) {
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    if (email.size() > 254 || !pattern.match(email).hasMatch())
        return QStringLiteral("This e-mail address is not valid");
    return {};
}

} // namespace AccountRules
