/*
 * Chooses a country for each request and answers it as a form-encoded line. The constructor
 * resolves the fixed code once; without one, answer goes through the Accept-Language header and
 * ends at the first table row. The handler holds its own copy of the endpoint, so the original
 * need not outlive install.
 */
#include "CountryEndpoint.h"

#include <QUrl>

#include <algorithm>

const QList<CountryEndpoint::Country>& CountryEndpoint::table() {
    // Enough to see a few flags, plus some codes that the client's country
    // list (isocodes.txt) treats specially.
    static const QList<Country> countries = {
        {"it", "Italy"},  {"us", "United States"}, {"gb", "United Kingdom"}, {"de", "Germany"},
        {"fr", "France"}, {"es", "Spain"},         {"mx", "Mexico"},         {"ar", "Argentina"},
        {"br", "Brazil"}, {"pt", "Portugal"},      {"in", "India"},          {"sa", "Saudi Arabia"},
        {"eg", "Egypt"},  {"tr", "Turkey"},        {"jp", "Japan"},
    };
    return countries;
}

std::optional<CountryEndpoint::Country> CountryEndpoint::byCode(const QString& code) {
    // Table codes are lower-case, so "US" from a header or the command line matches "us".
    const QByteArray wanted = code.toLower().toLatin1();
    for (const Country& country : table()) {
        if (country.code == wanted)
            return country;
    }
    return std::nullopt;
}

CountryEndpoint::CountryEndpoint(const QString& fixedCode, const std::optional<QString>& fixedName)
    : m_fixed(fixedCode.isEmpty() ? std::nullopt : byCode(fixedCode))
    , m_fixedName(fixedName) {}

void CountryEndpoint::install(WebHost& host) const {
    host.addHandler("country.php", WebHost::Method::Get, "text/plain",
                    [endpoint = *this](const QHttpServerRequest& request) {
                        return WebHost::Reply{WebHost::Status::Ok, "text/plain",
                                              endpoint.answer(request.value("Accept-Language"))};
                    });
}

QByteArray CountryEndpoint::answer(const QByteArray& acceptLanguage) const {
    // This is a copy, so replacing the name below leaves the shared table alone.
    Country country =
        m_fixed.value_or(fromAcceptLanguage(acceptLanguage).value_or(table().first()));
    if (m_fixedName)
        country.name = *m_fixedName;
    // "United States" is sent as "United%20States"; the encoding also keeps an "&" in a fixed name
    // from starting a new field.
    return "country=" + QUrl::toPercentEncoding(country.name) + "&code=" + country.code;
}

std::optional<CountryEndpoint::Country>
CountryEndpoint::fromAcceptLanguage(const QByteArray& header) {
    // "de-CH,de;q=0.9,en-US;q=0.8": languages by falling weight, ties in
    // the order given; the first whose region is in the table wins.
    struct Range {
        QByteArray tag;
        double weight;
    };
    QList<Range> ranges;
    for (const QByteArray& item : header.split(',')) {
        const QList<QByteArray> parts = item.split(';');
        // A language without a q parameter has weight 1. A q that is not a number becomes 0, and
        // the range is then skipped below.
        Range range{parts.first().trimmed(), 1.0};
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QByteArray parameter = parts[i].trimmed();
            if (parameter.startsWith("q="))
                range.weight = parameter.mid(2).toDouble();
        }
        if (!range.tag.isEmpty())
            ranges.append(range);
    }
    // The sort has to be stable to keep the header's order among equal weights.
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const Range& a, const Range& b) { return a.weight > b.weight; });
    for (const Range& range : ranges) {
        const QList<QByteArray> subtags = range.tag.split('-');
        // Only a two-letter second subtag counts as a region, so "zh-Hant-TW" is passed over. In
        // the example above, CH is not in the table and "de" has no region, so en-US gives the
        // United States.
        if (range.weight <= 0 || subtags.size() < 2 || subtags[1].size() != 2)
            continue;
        if (const auto country = byCode(QString::fromLatin1(subtags[1])))
            return country;
    }
    return std::nullopt;
}
