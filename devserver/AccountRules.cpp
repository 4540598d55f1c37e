/*
 * Judges the fields of a new account and brings its e-mail address into one canonical form. The
 * checks keep nothing between calls but their compiled patterns, and they judge exactly the string
 * they are given: emailProblem does not normalise, so a caller that wants the stored form judged
 * calls normalisedEmail first. lookAlikeProblem wants the address as typed, because it looks at
 * the raw text before normalising it itself.
 */
#include "AccountRules.h"

#include <QDebug>
#include <QRegularExpression>

#include <unicode/uchar.h>
#include <unicode/uspoof.h>

#include <algorithm>
#include <memory>
#include <string>

namespace AccountRules {

QString nameProblem(const QString& name) {
    // The @ is not part of the 5 to 15: "@Anna" has four characters after it and is refused,
    // "@Annab" passes.
    static const QRegularExpression pattern(QStringLiteral("^@[A-Za-z0-9~!$#_(){}\\[\\]]{5,15}$"));
    if (!pattern.match(name).hasMatch())
        return QStringLiteral("A name is @ followed by 5 to 15 letters, digits or ~!$#_(){}[]");
    return {};
}

QString genderProblem(const QString& gender) {
    // Case matters: "Male" is refused, and AccountStore::mostLiked later compares the stored word
    // exactly.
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
    const QString folded = email.normalized(QString::NormalizationForm_KC);
    QString visible;
    visible.reserve(folded.size());
    // Walks code points, not QChars: some ignorable ones lie beyond U+FFFF and would appear here
    // as two surrogates that match nothing.
    for (const uint c : folded.toUcs4()) {
        if (!u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
            visible += QChar::fromUcs4(c);
    }
    // Trimming has to follow the removal, or a space in front of a trailing zero-width character
    // would stay.
    const QString trimmed = visible.trimmed();
    const qsizetype at = trimmed.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return trimmed;
    QString domain = trimmed.mid(at + 1).toLower();
    while (domain.endsWith(QLatin1Char('.')))
        domain.chop(1);
    return trimmed.left(at + 1) + domain;
}

QString lookAlikeProblem(const QString& email) {
    const QString refusal = QStringLiteral("This e-mail address looks like another one; type it "
                                           "with the letters of one alphabet");
    const QString typedLocal = email.left(email.lastIndexOf(QLatin1Char('@')));
    const auto isMark = [](uint c) {
        const auto category = u_charType(UChar32(c));
        return category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK;
    };
    // This test needs the typed text, since normalising would join "e" and U+0301 into one letter
    // and hide the pair. A mark without a composed form is left alone by NFC and passes here.
    const QList<uint> typed = typedLocal.toUcs4();
    if (std::any_of(typed.cbegin(), typed.cend(), isMark) &&
        typedLocal.normalized(QString::NormalizationForm_C) != typedLocal)
        return refusal;

    const QString normalised = normalisedEmail(email);
    const std::u16string local =
        normalised.left(normalised.lastIndexOf(QLatin1Char('@'))).toStdU16String();
    // ICU calls do nothing once status holds a failure, so a single test after the last call
    // covers them all.
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<USpoofChecker, decltype(&uspoof_close)> checker(uspoof_open(&status),
                                                                          &uspoof_close);
    uspoof_setChecks(checker.get(), USPOOF_RESTRICTION_LEVEL | USPOOF_MIXED_NUMBERS, &status);
    uspoof_setRestrictionLevel(checker.get(), USPOOF_MODERATELY_RESTRICTIVE);
    const int32_t flags =
        uspoof_check2(checker.get(), local.data(), int32_t(local.size()), nullptr, &status);
    // Must come before flags is read: after a failure a zero there would look like a pass. An
    // address that could not be checked is refused.
    if (U_FAILURE(status)) {
        qWarning() << "spoof check failed:" << u_errorName(status);
        return refusal;
    }
    return flags == 0 ? QString() : refusal;
}

} // namespace AccountRules
