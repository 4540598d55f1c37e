/*
 * Turns a JSON body into list rows in a single pass: an array element is read into text fields
 * through textOf, then kept or skipped. Unparsable bytes give nullopt, while valid JSON whose top
 * level is not an array gives an empty list, so a caller can tell a failure from no rows.
 */
#include "TopUsersAnswer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

namespace {
// Hosts send counts as numbers or as text; either reads as text here.
QString textOf(const QJsonValue& value) {
    // Fifteen digits keep a count readable: 1234567 stays "1234567", where the default six would
    // give "1.23457e+06".
    if (value.isDouble()) {
        return QString::number(value.toDouble(), 'g', 15);
    }
    return value.toString();
}
} // namespace

std::optional<QList<TopUserRow>> TopUsersAnswer::parse(const QByteArray& body,
                                                       const QString& guestPicUrl) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        return std::nullopt;
    }
    const QJsonArray records = document.isArray() ? document.array() : QJsonArray();
    QList<TopUserRow> rows;
    rows.reserve(records.size());
    for (const QJsonValue& value : records) {
        const QJsonObject record = value.toObject();
        TopUserRow row{
            .label = textOf(record.value(QLatin1String("user_name"))),
            .likes = textOf(record.value(QLatin1String("user_likes"))),
            .gender = textOf(record.value(QLatin1String("user_gender"))),
            .banned = textOf(record.value(QLatin1String("user_banned"))),
            .picurl = textOf(record.value(QLatin1String("user_picurl"))),
        };
        // A missing user_banned reads as empty text, which is not "no", so such records and
        // non-object elements are dropped too.
        if (row.banned != QLatin1String("no") || row.picurl == guestPicUrl) {
            continue;
        }
        rows.append(std::move(row));
    }
    return rows;
}
