#pragma once

#include "SignInRequest.h"

#include <QObject>
#include <QString>

#include <optional>

// The country lookup: a GET of countryPHP, answered with the URL-encoded
// variables `country` and `code`.
class CountryRequest : public SignInRequest {
    Q_OBJECT

public:
    static constexpr qsizetype maxCountryLength = 30;

    struct Answer {
        QString country;
        QString code;
    };

    CountryRequest(QNetworkAccessManager* network, int timeoutMs = WebRequest::timeoutMs,
                   QObject* parent = nullptr);

    // The name without white space at its ends and the code unchanged; a
    // name longer than 30 characters gives "Unknown" and "-". Nothing when
    // the body is not URL-encoded variables or lacks a name or a code.
    static std::optional<Answer> parse(const QByteArray& body);

    void send(const QString& countryPHP);

signals:
    void answered(const CountryRequest::Answer& answer);
};
