#pragma once

#include <QByteArray>
#include <QString>

// The dev stack's mail: instead of sending, each message is appended as one
// JSON line to outbox.jsonl in the data folder and repeated in the log, so a
// developer reads it in the terminal and a test reads it from the file:
//   {"time":"2024-05-01T10:00:00Z","to":"a@b.example","subject":"...",
//    "body":"...","password":"..."}
// "password" holds the generated password that the body also states.
class Outbox {
public:
    explicit Outbox(const QString& dataDir);

    static QString fileName() { return QStringLiteral("outbox.jsonl"); }
    QString path() const { return m_path; }

    // Returns an error message, empty on success.
    QString send(const QString& to, const QString& subject, const QString& body,
                 const QByteArray& password);

private:
    QString m_path;
};
