#pragma once

#include "AccountStore.h"
#include "WebHost.h"

#include <QList>
#include <QString>

#include <memory>

// The most-liked users, the client's topUsersPHP and topUsersMenPHP:
//
// topusers.php     GET -> JSON array of the women, most likes first
// topusersmen.php  GET -> the same of the men
//
// Each record: user_name, user_likes (a number), user_gender, user_banned
// ("no", or "yes" for a banned account, which the client leaves out) and
// user_picurl. The accounts of the web host and the account bots of the
// dev stack are listed together, at most listSize of each gender.
class TopUsersEndpoint : public std::enable_shared_from_this<TopUsersEndpoint> {
public:
    static constexpr int listSize = 100;

    // extra: accounts that live outside the database (the bots).
    TopUsersEndpoint(const QString& dataDir, QList<Account> extra);

    // Returns an error message, empty on success.
    QString open();
    // The handlers keep this object alive as long as the host.
    void install(WebHost& host);

    QByteArray list(const QString& gender, QString* error);

private:
    QString m_dataDir;
    QList<Account> m_extra;
    AccountStore m_store;
};
