#pragma once

#include "NetConnection.h"

#include <QStringList>

// Every status code a connection reports, and the description of the last.
struct StatusLog {
    QStringList codes;
    QString description;

    explicit StatusLog(rtmp::NetConnection& connection) {
        QObject::connect(&connection, &rtmp::NetConnection::status,
                         [this](const QString& code, const rtmp::AmfValue& info) {
                             codes.append(code);
                             description = info["description"].toString();
                         });
    }
};
