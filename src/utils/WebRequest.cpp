#include "WebRequest.h"

#include <QRandomGenerator>

namespace WebRequest {
QNetworkRequest plain(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Brizzolan/0.0.2"));
    return request;
}

QUrl withRandomQuery(const QUrl& url)
{
    QUrl result(url);
    result.setQuery(QString::number(QRandomGenerator::global()->generateDouble(), 'g', 10));
    return result;
}
} // namespace WebRequest
