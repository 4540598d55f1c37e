/*
 * Posts a few fields of the connect record as a form and returns at once. The finished handler
 * later logs the outcome and disposes of the reply.
 */
#include "UserUpdate.h"

#include "UrlVariables.h"
#include "WebAnswer.h"
#include "WebRequest.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>

Q_LOGGING_CATEGORY(lcUserUpdate, "brizzolan.userupdate")

void UserUpdate::send(QNetworkAccessManager* network, const QString& regPHP,
                      const ConnectRecord& record) {
    if (!network || regPHP.isEmpty()) {
        return;
    }
    // The script name is appended to regPHP as it stands, so regPHP has to end with a slash.
    // Fields missing from the record go out as empty text or 0.
    QNetworkReply* reply = network->post(
        WebRequest::form(QUrl(regPHP + QStringLiteral("updateuser.php"))),
        UrlVariables::encode(
            {{QStringLiteral("user_name"), record.UserName.value_or(QString())},
             {QStringLiteral("user_picurl"), record.myPicURL.value_or(QString())},
             {QStringLiteral("user_likes"), QString::number(qint64(record.likes.value_or(0)))}}));
    WebAnswer::limit(reply, UrlVariables::maxBytes);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
        // The deletion waits for the event loop, so the reply can still be read below.
        reply->deleteLater();
        const WebAnswer answer = WebAnswer::read(reply);
        qCInfo(lcUserUpdate).noquote()
            << "user update:" << (answer.body ? answer.body->left(200) : answer.error.toUtf8());
    });
}
