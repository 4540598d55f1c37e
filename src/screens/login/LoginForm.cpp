/*
 * Checks the shape of an e-mail address against a pattern that is compiled on the first call and
 * then reused.
 */
#include "LoginForm.h"

#include <QRegularExpression>

bool LoginForm::isValidEmail(const QString& text) {
    // Anchoring makes the whole text count.
    static const QRegularExpression rule(
        QRegularExpression::anchoredPattern(
            QStringLiteral(R"((?:[^<>()\[\]\\.,;:\s@"]+(?:\.[^<>()\[\]\\.,;:\s@"]+)*|".+"))"
                           R"(@(?:\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\])"
                           R"(|(?:[a-z0-9-]+\.)+[a-z]{2,}))")),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return rule.match(text).hasMatch();
}
