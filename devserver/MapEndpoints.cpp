/*
 * Stores reported map positions in SQLite and serves them, newest first, together with a fixed
 * list given at construction. A report passes from readForm through problem into the table, and
 * entries reads it back for the map. The calls have an order: the object must be owned by a
 * shared_ptr before install, and open must have succeeded before requests arrive, since both
 * handlers use its connection.
 */
#include "MapEndpoints.h"

#include "AccountEndpoints.h"
#include "SqliteFile.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {
// The primary key on id is what lets a new report replace the old one. An existing table is left
// as it is, so a column added here does not reach an existing map.sqlite.
const char* const schema = R"(
CREATE TABLE IF NOT EXISTS positions (
    id TEXT PRIMARY KEY,
    username TEXT NOT NULL,
    latitude REAL NOT NULL,
    longitude REAL NOT NULL,
    picurl TEXT NOT NULL,
    gender TEXT NOT NULL,
    reported INTEGER NOT NULL
))";

WebHost::Reply text(const QByteArray& body, WebHost::Status status = WebHost::Status::Ok) {
    return {status, "text/plain", body};
}

// Why a report cannot be stored; empty when it can.
QString problem(const AccountEndpoints::Form& form, double* latitude, double* longitude) {
    // The first bad field in this order is the one named in the answer. The limit counts UTF-16
    // units, so 2048 pass and 2049 do not.
    for (const char* field : {"id", "username", "latitude", "longitude", "picurl", "gender"}) {
        const QString value = form.value(QString::fromLatin1(field));
        if (value.isEmpty() || value.size() > 2048)
            return QStringLiteral("%1 is missing or too long").arg(QString::fromLatin1(field));
    }
    bool latitudeOk = false;
    bool longitudeOk = false;
    *latitude = form.value("latitude").toDouble(&latitudeOk);
    *longitude = form.value("longitude").toDouble(&longitudeOk);
    // The limits themselves are valid: latitude 90 and longitude -180 pass, 90.1 does not.
    if (!latitudeOk || !longitudeOk || *latitude < -90 || *latitude > 90 || *longitude < -180 ||
        *longitude > 180)
        return QStringLiteral("latitude and longitude must be degrees");
    const QUrl picture(form.value("picurl"), QUrl::StrictMode);
    if (!picture.isValid() || (picture.scheme() != "http" && picture.scheme() != "https"))
        return QStringLiteral("picurl is not a web address");
    return {};
}
} // namespace

MapEndpoints::MapEndpoints(const QString& dataDir, QJsonArray fixed)
    : m_dataDir(dataDir)
    , m_fixed(std::move(fixed))
    , m_connection(QStringLiteral("map-%1").arg(quintptr(this))) {}

MapEndpoints::~MapEndpoints() {
    // Without an opened database there is no connection to remove.
    if (!m_db.isValid())
        return;
    m_db.close();
    // The handle has to be released before removeDatabase, which otherwise warns that the
    // connection is still in use.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

QString MapEndpoints::open() {
    return SqliteFile::open(m_db, m_connection, QDir(m_dataDir).filePath("map.sqlite"), schema,
                            QStringLiteral("positions table"));
}

void MapEndpoints::install(WebHost& host) {
    // The handlers share ownership, so the object and its database last as long as the host keeps
    // them.
    const auto self = shared_from_this();
    host.addHandler("usermap.php", WebHost::Method::Get, "application/json",
                    [self](const QHttpServerRequest&) { return self->entries(); });
    host.addHandler("addmap.php", WebHost::Method::Post, "text/plain",
                    [self](const QHttpServerRequest& request) { return self->report(request); });
}

WebHost::Reply MapEndpoints::entries() {
    QSqlQuery query(m_db);
    query.prepare("SELECT id, username, latitude, longitude, picurl, gender FROM positions "
                  "ORDER BY reported DESC LIMIT :limit");
    // The limit applies to stored positions only; the fixed entries are added after them and come
    // on top.
    query.bindValue(":limit", maxEntries);
    if (!query.exec())
        return text(query.lastError().text().toUtf8(), WebHost::Status::InternalServerError);
    QJsonArray list;
    while (query.next()) {
        list.append(QJsonObject{
            {"id", query.value(0).toString()},
            {"username", query.value(1).toString()},
            {"latitude", query.value(2).toDouble()},
            {"longitude", query.value(3).toDouble()},
            {"picurl", query.value(4).toString()},
            {"gender", query.value(5).toString()},
        });
    }
    for (const QJsonValue& entry : m_fixed)
        list.append(entry);
    // The object with its single "FL" array is sent even when there are no entries.
    return {WebHost::Status::Ok, "application/json",
            QJsonDocument(QJsonObject{{"FL", list}}).toJson(QJsonDocument::Compact)};
}

WebHost::Reply MapEndpoints::report(const QHttpServerRequest& request) {
    const AccountEndpoints::Form form = AccountEndpoints::readForm(request);
    double latitude = 0;
    double longitude = 0;
    // Nothing is written unless all fields pass; the same call fills in both coordinates.
    if (const QString why = problem(form, &latitude, &longitude); !why.isEmpty())
        return text(why.toUtf8(), WebHost::Status::BadRequest);
    QSqlQuery query(m_db);
    // A second report with the same id replaces the whole row, so each id appears once with its
    // latest position. strftime gives Unix seconds as text, which the INTEGER column stores as a
    // number, so entries sorts by value; reports within one second have no set order.
    query.prepare("INSERT OR REPLACE INTO positions "
                  "(id, username, latitude, longitude, picurl, gender, reported) "
                  "VALUES (:id, :username, :latitude, :longitude, :picurl, :gender, "
                  "strftime('%s','now'))");
    query.bindValue(":id", form.value("id"));
    query.bindValue(":username", form.value("username"));
    // The parsed numbers are bound rather than the form's text, so the stored values are the ones
    // that were checked.
    query.bindValue(":latitude", latitude);
    query.bindValue(":longitude", longitude);
    query.bindValue(":picurl", form.value("picurl"));
    query.bindValue(":gender", form.value("gender"));
    if (!query.exec())
        return text(query.lastError().text().toUtf8(), WebHost::Status::InternalServerError);
    return text("OK");
}
