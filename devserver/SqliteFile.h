#pragma once

#include <QSqlDatabase>
#include <QString>

// The dev stack's SQLite files: opened under a connection name of their
// own, with their tables made if they are new.
namespace SqliteFile {
// Returns an error message naming `what` the schema makes, empty on success.
QString open(QSqlDatabase& db, const QString& connection, const QString& file, const char* schema,
             const QString& what);
} // namespace SqliteFile
