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

QString normalisedEmail(const QString& email) {
    // Zero-width characters are format characters, not spaces, to QChar.
    const auto blank = [](QChar c) {
        return c.isSpace() || c == QChar(0x200B) || c == QChar(0x200C) || c == QChar(0x200D) ||
               c == QChar(0x2060) || c == QChar(0xFEFF);
    };
    const QString folded = email.normalized(QString::NormalizationForm_KC);
    qsizetype begin = 0;
    qsizetype end = folded.size();
    while (begin < end && blank(folded.at(begin)))
        ++begin;
    while (end > begin && blank(folded.at(end - 1)))
        --end;
    const QString trimmed = folded.mid(begin, end - begin);
    const qsizetype at = trimmed.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return trimmed;
    return trimmed.left(at + 1) + trimmed.mid(at + 1).toLower();
}

} // namespace AccountRules
