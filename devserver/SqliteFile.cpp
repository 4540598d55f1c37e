/*
 * Opens a database under its connection name and runs the schema, returning a message for the
 * first step that fails.
 */
#include "SqliteFile.h"

#include <QSqlError>
#include <QSqlQuery>

namespace SqliteFile {

QString open(QSqlDatabase& db, const QString& connection, const QString& file, const char* schema,
             const QString& what) {
    if (!QSqlDatabase::isDriverAvailable("QSQLITE"))
        return QStringLiteral("the Qt SQLite driver is not installed");
    db = QSqlDatabase::addDatabase("QSQLITE", connection);
    db.setDatabaseName(file);
    if (!db.open())
        return QStringLiteral("cannot open %1: %2").arg(file, db.lastError().text());
    // The schema runs at every opening, also on a file that already has its tables, so it must
    // tolerate them.
    QSqlQuery query(db);
    if (!query.exec(QString::fromLatin1(schema)))
        return QStringLiteral("cannot create the %1 in %2: %3")
            .arg(what, file, query.lastError().text());
    return {};
}

} // namespace SqliteFile
