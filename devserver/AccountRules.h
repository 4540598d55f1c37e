#pragma once

#include <QString>

// What the web host accepts for a new account, the same whether it comes
// from register.php or from --seed-account. Each returns a message for the
// user, empty when the value is acceptable.
namespace AccountRules {
// "@" and then 5 to 15 of the characters the client's register panel lets
// the user type.
QString nameProblem(const QString& name);
QString genderProblem(const QString& gender);
// Deliberately looser than the client's own check: one "@", no white
// space, a dot in the domain.
QString emailProblem(const QString& email);
// The form an address is looked up and stored in, so that one that only
// looks the same cannot make a second account: compatibility characters
// folded (NFKC: a full-width letter is the letter), every code point that
// is drawn as nothing (zero-width, soft hyphen, direction marks, variation
// selectors) removed wherever it stands, spaces trimmed from both ends, the
// domain in lower case and without a trailing dot. "+tag" stays: it names
// a real mailbox.
QString normalisedEmail(const QString& email);
// For a new account, the address as typed: refused when its local part
// mixes scripts the way a look-alike does (Latin with Cyrillic or Greek,
// digits of two systems), or carries an accent typed as a separate mark
// on a letter that has its own accented form (a keyboard types the
// accented letter; only a crafted address sends the pair).
QString lookAlikeProblem(const QString& email);
} // namespace AccountRules
