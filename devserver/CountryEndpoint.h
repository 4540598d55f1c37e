#pragma once

#include "WebHost.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// country.php, the client's countryPHP: GET -> country=NAME&code=xx
// (percent-encoded, lower-case code as the flag files and the country list
// use). The dev stack has no geo-IP database, so the country is, in order:
// the one fixed on the command line, the first region of the request's
// Accept-Language found in a small table (en-US -> United States), Italy.
// A fixed name replaces the table's, e.g. to try an over-long one.
class CountryEndpoint {
public:
    struct Country {
        QByteArray code;
        QString name;
    };
    static const QList<Country>& table();
    static std::optional<Country> byCode(const QString& code);

    // fixedCode must be in the table or empty.
    CountryEndpoint(const QString& fixedCode, const std::optional<QString>& fixedName);

    void install(WebHost& host) const;
    QByteArray answer(const QByteArray& acceptLanguage) const;

private:
    static std::optional<Country> fromAcceptLanguage(const QByteArray& header);

    std::optional<Country> m_fixed;
    std::optional<QString> m_fixedName;
};
