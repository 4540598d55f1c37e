/*
 * Builds requests in layers: plain() sets the timeout and the user agent, and form() adds the
 * content type to what plain() returns.
 */
#include "WebRequest.h"

#include <QRandomGenerator>

namespace WebRequest {
QNetworkRequest plain(const QUrl& url, int timeout) {
    QNetworkRequest request(url);
    request.setTransferTimeout(timeout);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Brizzolan/0.0.2"));
    return request;
}

QNetworkRequest form(const QUrl& url, int timeout) {
    QNetworkRequest request = plain(url, timeout);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    return request;
}

QUrl withRandomQuery(const QUrl& url) {
    QUrl result(url);
    // This replaces a query the address already has. The number is written with up to ten
    // significant digits.
    result.setQuery(QString::number(QRandomGenerator::global()->generateDouble(), 'g', 10));
    return result;
}
} // namespace WebRequest
