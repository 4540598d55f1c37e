/*
 * Sends a form POST or a GET and gives the finished reply, read into a WebAnswer, to the caller's
 * handler. Both ways meet in receive(), which sets ownership and the size limit. Handlers call
 * hasText() first, so failures end in the same signal.
 */
#include "SignInRequest.h"

#include "SignInLog.h"
#include "UrlVariables.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

SignInRequest::SignInRequest(QNetworkAccessManager* network, int timeoutMs, QObject* parent)
    : QObject(parent)
    , m_network(network)
    , m_timeoutMs(timeoutMs) {}

void SignInRequest::postForm(const QUrl& url, const QList<std::pair<QString, QString>>& fields,
                             AnswerHandler handler) {
    receive(m_network->post(WebRequest::form(url, m_timeoutMs), UrlVariables::encode(fields)),
            std::move(handler));
}

void SignInRequest::get(const QUrl& url, AnswerHandler handler) {
    receive(m_network->get(WebRequest::plain(url, m_timeoutMs)), std::move(handler));
}

bool SignInRequest::hasText(const WebAnswer& answer, const char* request) {
    if (answer.body && !answer.body->trimmed().isEmpty()) {
        return true;
    }
    qCInfo(lcSignIn).nospace() << request << " failed: "
                               << (answer.body ? QStringLiteral("empty answer") : answer.error);
    emit failed();
    return false;
}

void SignInRequest::receive(QNetworkReply* reply, AnswerHandler handler) {
    // Owned by the request from here on: deleting the request deletes a running reply too.
    reply->setParent(this);
    WebAnswer::limit(reply, UrlVariables::maxBytes);
    connect(reply, &QNetworkReply::finished, this, [reply, handler = std::move(handler)] {
        // Deletion waits for the event loop, so the reply can still be read on the next line.
        reply->deleteLater();
        handler(WebAnswer::read(reply));
    });
}
