#pragma once

#include <QByteArray>

// Salted password hashes (libsodium's Argon2id string format, which carries
// its own salt and cost) and the passwords the host mails to new accounts.
namespace Passwords {
// False when libsodium cannot start; nothing else here works then.
bool initialise();
// An empty result means hashing failed (out of memory).
QByteArray hash(const QByteArray& password);
bool matches(const QByteArray& storedHash, const QByteArray& password);
// Ten characters from letters and digits that cannot be mistaken for one
// another when read from a mail.
QByteArray generate();
} // namespace Passwords
