/*
 * Wraps libsodium's password hashing and random numbers; initialise() must succeed before the
 * other functions are used.
 */
#include "Passwords.h"

#include <sodium.h>

#include <algorithm>

namespace Passwords {

bool initialise() {
    return sodium_init() >= 0;
}

QByteArray hash(const QByteArray& password) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.constData(), quint64(password.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QByteArray(out);
}

bool matches(const QByteArray& storedHash, const QByteArray& password) {
    // The stored text must fit the fixed buffer the verifier reads.
    if (storedHash.isEmpty() || storedHash.size() >= qsizetype(crypto_pwhash_STRBYTES))
        return false;
    // The size check leaves at least one zero byte at the end, which the verifier needs as
    // terminator.
    char stored[crypto_pwhash_STRBYTES] = {};
    std::copy(storedHash.cbegin(), storedHash.cend(), stored);
    return crypto_pwhash_str_verify(stored, password.constData(), quint64(password.size())) == 0;
}

QByteArray generate() {
    static constexpr char alphabet[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QByteArray password;
    // sizeof counts the terminating zero, hence the minus one: 55 characters, indexes 0 to 54,
    // each equally likely.
    for (int i = 0; i < 10; ++i)
        password += alphabet[randombytes_uniform(sizeof alphabet - 1)];
    return password;
}

} // namespace Passwords
