#pragma once

#include "AccountStore.h"

#include <QByteArray>
#include <QString>

#include <optional>

// An account given on the command line, so that tests and `make run` start
// with accounts whose passwords they know:
//   EMAIL:PASSWORD:NAME:GENDER[:FLAGS]
// FLAGS is a comma list of safecam, shieldcam, banned, likes=N and pic=URL
// (the URL may contain colons, not commas). The e-mail address and the
// password cannot contain colons.
struct AccountSeed {
    Account account;
    QByteArray password;

    // nullopt with *error set when the text is not a valid seed.
    static std::optional<AccountSeed> parse(const QString& text, QString* error);
};
