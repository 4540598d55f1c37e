/*
 * Turns one colon-separated text into an account with its plain password, ready to be hashed and
 * stored. The text is cut into fields, the address is normalised, the AccountRules checks run, and
 * the flags are then laid over the defaults. The first problem ends the parse, so a returned seed
 * has passed every step. The error pointer must not be null; it is written only on refusal.
 */
#include "AccountSeed.h"

#include "AccountRules.h"
#include "BuildSettings.h"

#include <QStringList>

std::optional<AccountSeed> AccountSeed::parse(const QString& text, QString* error) {
    // Four fields before the flags; everything after the fourth colon is
    // the flags, where pic=URL keeps its own colons.
    QStringList fields;
    qsizetype from = 0;
    for (int i = 0; i < 4; ++i) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'), from);
        if (colon < 0)
            break;
        fields << text.mid(from, colon - from);
        from = colon + 1;
    }
    // The rest is appended even when the loop stopped early, so there are one to five fields:
    // "a:b" gives two and is refused, "a:b:c:d" gives four and no flags, "a:b:c:d:e:f" gives five,
    // the last being "e:f".
    fields << text.mid(from);
    if (fields.size() < 4) {
        // Not quoted back: the text may hold a password.
        *error = QStringLiteral("an account is EMAIL:PASSWORD:NAME:GENDER[:FLAGS]");
        return std::nullopt;
    }

    // Messages name the account by its e-mail address, never by the whole
    // text, which holds the password.
    const QString label = fields[0];
    AccountSeed seed;
    Account& a = seed.account;
    // Normalised before the checks below, so that they judge the form that is stored; label keeps
    // the typed form for messages.
    a.email = AccountRules::normalisedEmail(fields[0]);
    seed.password = fields[1].toUtf8();
    a.name = fields[2];
    a.gender = fields[3];
    // Stands unless a pic= flag replaces it.
    a.picUrl = QString::fromUtf8(BuildSettings::guestPicUrl);
    a.lang = QStringLiteral("en");

    for (const QString& problem :
         {AccountRules::emailProblem(a.email), AccountRules::nameProblem(a.name),
          AccountRules::genderProblem(a.gender)}) {
        if (!problem.isEmpty()) {
            *error = QStringLiteral("'%1': %2").arg(label, problem);
            return std::nullopt;
        }
    }
    if (seed.password.isEmpty()) {
        *error = QStringLiteral("'%1': the password is empty").arg(label);
        return std::nullopt;
    }

    // Skipping empty parts lets a trailing colon or a doubled comma pass as no flag.
    const QStringList flags =
        fields.size() > 4 ? fields[4].split(QLatin1Char(','), Qt::SkipEmptyParts) : QStringList();
    for (const QString& flag : flags) {
        // Starts true for each flag; toInt clears it for text that is no number or does not fit an
        // int. A repeated flag overwrites the earlier one: "likes=2,likes=5" gives 5.
        bool ok = true;
        if (flag == QLatin1String("safecam"))
            a.safeCam = true;
        else if (flag == QLatin1String("shieldcam"))
            a.shieldCam = true;
        else if (flag == QLatin1String("banned"))
            a.banned = true;
        else if (flag.startsWith(QLatin1String("likes=")))
            a.likes = flag.mid(6).toInt(&ok);
        else if (flag.startsWith(QLatin1String("pic=")))
            a.picUrl = flag.mid(4);
        else
            ok = false;
        // "likes=-1" parses well, so the sign needs its own test. likes starts at 0 and a negative
        // value returns at once, so the message names the flag that caused it.
        if (!ok || a.likes < 0) {
            *error = QStringLiteral("'%1': flag '%2' is not one of safecam, shieldcam, banned, "
                                    "likes=N, pic=URL")
                         .arg(label, flag);
            return std::nullopt;
        }
    }
    return seed;
}
