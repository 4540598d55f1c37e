#pragma once

#include "StackAddresses.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The configuration document ("chat02.xml") the client reads at start-up:
// every server address of this stack and the tuning numbers, in the order
// the client's table lists them.
class ChatConfig {
public:
    explicit ChatConfig(const StackAddresses& addresses);

    static QStringList keys();
    static bool isKey(const QString& key);

    // Replaces the value of a known key; returns false for an unknown one.
    bool set(const QString& key, const QString& value);
    QString value(const QString& key) const;

    QByteArray toXml() const;

private:
    QList<QPair<QString, QString>> m_entries;
};
