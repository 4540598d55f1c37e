/*
 * Merges the most-liked stored accounts of one gender with the extra accounts given at
 * construction, sorts them by likes and returns them as JSON. Both paths share one handler body
 * and differ only in the gender they capture. The list is built anew for each request, so changed
 * likes show at once.
 */
#include "TopUsersEndpoint.h"

#include "AccountEndpoints.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

TopUsersEndpoint::TopUsersEndpoint(const QString& dataDir, QList<Account> extra)
    : m_dataDir(dataDir)
    , m_extra(std::move(extra)) {}

QString TopUsersEndpoint::open() {
    // Reads the same database file as AccountEndpoints, through a store of its own.
    return m_store.open(AccountEndpoints::databaseFile(m_dataDir));
}

void TopUsersEndpoint::install(WebHost& host) {
    const auto self = shared_from_this();
    for (const auto& [path, gender] :
         {std::pair{"topusers.php", "female"}, std::pair{"topusersmen.php", "male"}}) {
        host.addHandler(path, WebHost::Method::Get, "application/json",
                        [self, gender = QString::fromLatin1(gender)](const QHttpServerRequest&) {
                            QString error;
                            const QByteArray body = self->list(gender, &error);
                            if (!error.isEmpty())
                                return WebHost::Reply{WebHost::Status::InternalServerError,
                                                      "text/plain", error.toUtf8()};
                            return WebHost::Reply{WebHost::Status::Ok, "application/json", body};
                        });
    }
}

QByteArray TopUsersEndpoint::list(const QString& gender, QString* error) {
    // The error string must be empty on entry, since its content afterwards decides whether the
    // query failed.
    QList<Account> accounts = m_store.mostLiked(gender, listSize, error);
    if (!error->isEmpty())
        return {};
    for (const Account& extra : m_extra) {
        // A listed account hides an extra of the same name, whatever the case: "@Ann" keeps "@ann"
        // out. Extras already appended are compared too.
        const bool known = std::any_of(accounts.cbegin(), accounts.cend(), [&](const Account& a) {
            return a.name.compare(extra.name, Qt::CaseInsensitive) == 0;
        });
        if (extra.gender == gender && !known)
            accounts.append(extra);
    }
    // Stable, so that on equal likes the stored accounts stay ahead of the extras.
    std::stable_sort(accounts.begin(), accounts.end(),
                     [](const Account& a, const Account& b) { return a.likes > b.likes; });
    QJsonArray records;
    // With 100 stored accounts and 5 extras, 105 are sorted and the last 5 dropped. The minimum
    // matters because first() must not be asked for more than there are.
    for (const Account& a : accounts.first(std::min<qsizetype>(accounts.size(), listSize))) {
        records.append(QJsonObject{
            {"user_name", a.name},
            {"user_likes", a.likes},
            {"user_gender", a.gender},
            {"user_banned", a.banned ? "yes" : "no"},
            {"user_picurl", a.picUrl},
        });
    }
    return QJsonDocument(records).toJson(QJsonDocument::Compact);
}
