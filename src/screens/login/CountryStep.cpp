/*
 * Settles the user's country before the chat opens. A country in the profile is copied to the
 * connect record at once; otherwise a lookup runs, and its answer goes to both record and profile,
 * while a failed lookup fills the record alone with placeholders. These routes run checkISO once
 * the country is set and then end in goHome, which emits finished().
 */
#include "CountryStep.h"

#include "ConnectRecord.h"
#include "CountryRequest.h"
#include "ProfileManager.h"
#include "SignInLog.h"
#include "WordFilter.h"

void CountryStep::checkISO(const QString& code, const QStringList& listed, ConnectRecord& record) {
    const QString mapped = WordFilter::applyReplacements(code, WordFilter::loginLookAlikes());
    for (const QString& entry : listed) {
        // This tests containment, not equality: a mapped code "USA" matches a listed "US", and an
        // empty entry would match every code.
        if (mapped.contains(entry)) {
            record.myGender = QStringLiteral("male");
        }
    }
}

void CountryStep::getCountryName(const User& user, const SignInTarget& target) {
    // The lookup outlasts this call, so the struct is kept; it holds bare pointers, and their
    // targets must still exist when the answer comes.
    m_user = user;
    const Profile& profile = m_user.profiles->profile();
    // With a stored country, finished() is emitted before this function returns.
    if (profile.myCountry) {
        const QString code = profile.myCountryCode.value_or(QString());
        m_user.record->myCountry = *profile.myCountry;
        m_user.record->myCountryCode = code;
        checkISO(code, *m_user.countryCodes, *m_user.record);
        goHome();
        return;
    }
    auto* request = new CountryRequest(target.network, target.timeoutMs, this);
    connect(request, &CountryRequest::answered, this,
            [this, request](const CountryRequest::Answer& answer) {
                request->deleteLater();
                countryAnswered(answer.country, answer.code);
            });
    connect(request, &CountryRequest::failed, this, [this, request] {
        request->deleteLater();
        onCountryError();
    });
    request->send(target.countryPHP);
}

void CountryStep::countryAnswered(const QString& country, const QString& code) {
    m_user.record->myCountry = country;
    m_user.record->myCountryCode = code;
    checkISO(code, *m_user.countryCodes, *m_user.record);
    m_user.profiles->update([&](Profile& p) {
        p.myCountry = country;
        p.myCountryCode = code;
    });
    goHome();
}

// Nothing is stored, so the next entry asks again.
void CountryStep::onCountryError() {
    m_user.record->myCountry = QStringLiteral("Unknown");
    m_user.record->myCountryCode = QStringLiteral("-");
    checkISO(QStringLiteral("-"), *m_user.countryCodes, *m_user.record);
    goHome();
}

void CountryStep::goHome() {
    qCInfo(lcSignIn) << "entering as" << m_user.record->UserName.value_or(QString());
    emit finished();
}
