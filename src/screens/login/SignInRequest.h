#pragma once

#include "WebAnswer.h"
#include "WebRequest.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;

// Where the sign-in requests go, and how long each may take.
struct SignInTarget {
    QNetworkAccessManager* network = nullptr;
    int timeoutMs = 0;
    QString regPHP;
    QString countryPHP;
    // The user's language, sent with every account request.
    QString lang;
};

// What the sign-in requests share: one network access, one timeout, a size
// limit on every answer, and the answer handed over once the reply is done.
// One instance per request; it answers once.
class SignInRequest : public QObject {
    Q_OBJECT

public:
    SignInRequest(QNetworkAccessManager* network, int timeoutMs, QObject* parent);

signals:
    // No answer that can be read: transport, HTTP status, timeout or body.
    void failed();

protected:
    using AnswerHandler = std::function<void(const WebAnswer&)>;

    void postForm(const QUrl& url, const QList<std::pair<QString, QString>>& fields,
                  AnswerHandler handler);
    void get(const QUrl& url, AnswerHandler handler);

    // True when the answer has a body with more than white space in it;
    // otherwise logs why under `request` and emits failed().
    bool hasText(const WebAnswer& answer, const char* request);

private:
    void receive(QNetworkReply* reply, AnswerHandler handler);

    QNetworkAccessManager* m_network;
    int m_timeoutMs;
};
