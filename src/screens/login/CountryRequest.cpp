/*
 * Asks the web host for the user's country and passes the outcome on as a signal. A transport
 * failure and a body that parse refuses both end in failed(), so a listener needs a single
 * fallback, and answered() carries a name that is not empty.
 */
#include "CountryRequest.h"

#include "SignInLog.h"
#include "UrlVariables.h"

CountryRequest::CountryRequest(QNetworkAccessManager* network, int timeoutMs, QObject* parent)
    : SignInRequest(network, timeoutMs, parent) {}

std::optional<CountryRequest::Answer> CountryRequest::parse(const QByteArray& body) {
    const auto variables = UrlVariables::decode(body);
    // Both keys must be present, but the code may be empty; of the two values only the name is
    // tested.
    if (!variables || !variables->contains(QStringLiteral("country")) ||
        !variables->contains(QStringLiteral("code"))) {
        return std::nullopt;
    }
    Answer answer{variables->value(QStringLiteral("country")).trimmed(),
                  variables->value(QStringLiteral("code"))};
    // Stored for good once it arrives, so an empty name is no answer.
    if (answer.country.isEmpty()) {
        return std::nullopt;
    }
    if (answer.country.size() > maxCountryLength) {
        // The code is replaced along with the name so that the two cannot disagree.
        answer = {QStringLiteral("Unknown"), QStringLiteral("-")};
    }
    return answer;
}

void CountryRequest::send(const QString& countryPHP) {
    const QUrl url(countryPHP);
    qCDebug(lcSignIn) << "country: GET" << url.toString();
    get(url, [this](const WebAnswer& result) {
        const std::optional<Answer> answer = result.body ? parse(*result.body) : std::nullopt;
        if (!answer) {
            qCInfo(lcSignIn) << "country lookup failed:"
                             << (result.body ? QStringLiteral("unreadable answer") : result.error);
            emit failed();
            return;
        }
        emit answered(*answer);
    });
}
