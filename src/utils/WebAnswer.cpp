/*
 * Runs a GET and reduces its reply to a body or an error text. limit() leaves a mark on the reply
 * as a dynamic property, and read() looks at that mark before anything else.
 */
#include "WebAnswer.h"

#include "WebRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

void WebAnswer::limit(QNetworkReply* reply, qint64 maxBytes) {
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, maxBytes](qint64 received, qint64 total) {
                         // The total is -1 while the length is unknown, so the bytes received are
                         // checked too.
                         if (received > maxBytes || total > maxBytes) {
                             // Set before abort(), which emits finished: read() then reports the
                             // length and not a cancelled request.
                             reply->setProperty("tooLong", true);
                             reply->abort();
                         }
                     });
}

WebAnswer WebAnswer::read(QNetworkReply* reply) {
    if (reply->property("tooLong").toBool()) {
        return {std::nullopt, QStringLiteral("answer too long")};
    }
    if (reply->error() != QNetworkReply::NoError) {
        return {std::nullopt, reply->errorString()};
    }
    // A reply without an HTTP status gives 0 here and counts as an error.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status >= 300) {
        return {std::nullopt, QStringLiteral("HTTP status %1").arg(status)};
    }
    return {reply->readAll(), {}};
}

QNetworkReply* WebAnswer::get(QNetworkAccessManager* network, const QUrl& url, QObject* owner,
                              qint64 maxBytes, std::function<void(const WebAnswer&)> done) {
    QNetworkReply* reply = network->get(WebRequest::plain(url));
    reply->setParent(owner);
    limit(reply, maxBytes);
    QObject::connect(reply, &QNetworkReply::finished, owner, [reply, done = std::move(done)] {
        reply->deleteLater();
        done(read(reply));
    });
    return reply;
}
