/*
 * Fetches one URL and reports whether the answer equals the expected sentinel. check() starts the
 * request, and the finished handler compares the body and emits the result.
 */
#include "ConnectionChecker.h"

#include "WebAnswer.h"
#include "WebRequest.h"

#include <QNetworkReply>

ConnectionChecker::ConnectionChecker(QNetworkAccessManager* network, const QUrl& urlToCheck,
                                     const QByteArray& sentinel, QObject* parent)
    : QObject(parent)
    , m_network(network)
    , _urlToCheck(urlToCheck)
    , m_sentinel(sentinel) {}

void ConnectionChecker::check() {
    if (!_urlToCheck.isValid() || _urlToCheck.isRelative()) {
        // Queued, so that the signal comes after check() returns, as it does for a real request.
        QMetaObject::invokeMethod(this, &ConnectionChecker::error, Qt::QueuedConnection);
        return;
    }
    QNetworkReply* reply = m_network->get(WebRequest::plain(_urlToCheck));
    // Anything longer than the sentinel is wrong already; no need to take it all.
    WebAnswer::limit(reply, m_sentinel.size());
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (m_done) {
            return;
        }
        m_done = true;
        const QByteArray body = WebAnswer::read(reply).body.value_or(QByteArray());
        // A missing body was turned into an empty one above, so an empty body counts as an error
        // even before the comparison.
        if (!body.isEmpty() && body == m_sentinel) {
            emit success();
        } else {
            emit error();
        }
    });
}
