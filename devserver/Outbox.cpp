/*
 * Builds one JSON object per message, logs it and appends it to the outbox file. The log line
 * comes first, so a message still shows there when the file cannot be opened.
 */
#include "Outbox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

Outbox::Outbox(const QString& dataDir)
    : m_path(QDir(dataDir).filePath(fileName())) {}

QString Outbox::send(const QString& to, const QString& subject, const QString& body,
                     const QByteArray& password) {
    const QJsonObject mail{
        {"time", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
        {"to", to},
        {"subject", subject},
        {"body", body},
        {"password", QString::fromUtf8(password)},
    };
    // The log shows the password on purpose: this is the dev stack's mail.
    qInfo().noquote() << "mail to" << to << "-" << subject << "- password:" << password;

    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return QStringLiteral("cannot open %1: %2").arg(m_path, file.errorString());
    // Compact JSON escapes line breaks inside strings, so a body of several lines still takes
    // exactly one line of the file.
    if (file.write(QJsonDocument(mail).toJson(QJsonDocument::Compact) + '\n') < 0)
        return QStringLiteral("cannot write %1: %2").arg(m_path, file.errorString());
    return {};
}
