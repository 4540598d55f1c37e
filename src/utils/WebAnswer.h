#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;
class QUrl;

// One answer of the web host, read once the reply has finished. Transport
// errors, timeouts, HTTP statuses outside 2xx and over-long bodies all end
// up as an error, so each request has a single failure path.
struct WebAnswer {
    std::optional<QByteArray> body;
    QString error; // why there is no body; for the debug log only

    // Aborts the reply as soon as it grows past maxBytes.
    static void limit(QNetworkReply* reply, qint64 maxBytes);
    static WebAnswer read(QNetworkReply* reply);
    // GETs url and hands its answer to done, once. The reply is owner's
    // child, so an owner that goes aborts it and done never runs.
    static QNetworkReply* get(QNetworkAccessManager* network, const QUrl& url, QObject* owner,
                              qint64 maxBytes, std::function<void(const WebAnswer&)> done);
};
