/*
 * Turns the host's JSON into map entries and sorts them for drawing. A body that does not parse
 * gives nullopt, while a single bad entry is just skipped, so one user without a usable place does
 * not cost the whole list.
 */
#include "MapEntriesAnswer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {
// Hosts send degrees as numbers or as decimal text.
std::optional<double> degrees(const QJsonValue& value, double limit) {
    double number = 0;
    bool ok = value.isDouble();
    if (ok) {
        number = value.toDouble();
    } else if (value.isString()) {
        number = value.toString().trimmed().toDouble(&ok);
    }
    if (!ok || !std::isfinite(number) || std::abs(number) > limit) {
        return std::nullopt;
    }
    return number;
}

// 15 digits keep long numeric ids whole: 12345678 stays "12345678", where the default of 6 digits
// would give "1.23457e+07". Null or missing values become an empty text.
QString textOf(const QJsonValue& value) {
    return value.isDouble() ? QString::number(value.toDouble(), 'g', 15) : value.toString();
}
} // namespace

std::optional<QList<MapEntry>> MapEntriesAnswer::parse(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        return std::nullopt;
    }
    QList<MapEntry> entries;
    for (const QJsonValue& value : document.object().value(QLatin1String("FL")).toArray()) {
        const QJsonObject entry = value.toObject();
        const std::optional<double> latitude = degrees(entry.value(QLatin1String("latitude")), 90);
        const std::optional<double> longitude =
            degrees(entry.value(QLatin1String("longitude")), 180);
        if (!latitude || !longitude) {
            continue;
        }
        entries.append({.id = textOf(entry.value(QLatin1String("id"))),
                        .username = textOf(entry.value(QLatin1String("username"))),
                        .latitude = *latitude,
                        .longitude = *longitude,
                        .picurl = textOf(entry.value(QLatin1String("picurl"))),
                        .gender = textOf(entry.value(QLatin1String("gender")))});
    }
    return entries;
}

QList<MapEntry> MapEntriesAnswer::pinOrder(QList<MapEntry> entries) {
    // "male" sorts above "female" as text, so in descending order male entries come first and
    // female ones are laid later. Stable: entries equal in both keys keep the host's order.
    std::stable_sort(entries.begin(), entries.end(), [](const MapEntry& a, const MapEntry& b) {
        if (a.gender != b.gender) {
            return a.gender > b.gender;
        }
        return a.picurl > b.picurl;
    });
    return entries;
}
