#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QNetworkReply;

// One answer of the web host, read once the reply has finished. Transport
// errors, timeouts, HTTP statuses outside 2xx and over-long bodies all end
// up as an error, so each request has a single failure path.
struct WebAnswer {
    std::optional<QByteArray> body;
    QString error; // why there is no body; for the debug log only

    // Aborts the reply as soon as it grows past maxBytes.
    static void limit(QNetworkReply* reply, qint64 maxBytes);
    static WebAnswer read(QNetworkReply* reply);
};
