#include "CountryStep.h"

#include "CountryRequest.h"
#include "LoginContext.h"
#include "ProfileManager.h"
#include "SignInLog.h"
#include "WordFilter.h"

CountryStep::CountryStep(LoginContext& screen)
    : m_screen(screen) {}

void CountryStep::checkISO(const QString& code) {
    const QString mapped = WordFilter::applyReplacements(code, WordFilter::loginLookAlikes());
    for (const QString& listed : m_screen.countryCodes()) {
        if (mapped.contains(listed)) {
            m_screen.record().myGender = QStringLiteral("male");
        }
    }
}

void CountryStep::getCountryName() {
    const Profile& profile = m_screen.profiles().profile();
    if (profile.myCountry) {
        const QString code = profile.myCountryCode.value_or(QString());
        m_screen.record().myCountry = *profile.myCountry;
        m_screen.record().myCountryCode = code;
        checkISO(code);
        goHome();
        return;
    }
    const SignInTarget target = m_screen.signInTarget();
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
    ConnectRecord& record = m_screen.record();
    record.myCountry = country;
    record.myCountryCode = code;
    checkISO(code);
    m_screen.profiles().update([&](Profile& p) {
        p.myCountry = country;
        p.myCountryCode = code;
    });
    goHome();
}

// Nothing is stored, so the next entry asks again.
void CountryStep::onCountryError() {
    ConnectRecord& record = m_screen.record();
    record.myCountry = QStringLiteral("Unknown");
    record.myCountryCode = QStringLiteral("-");
    checkISO(QStringLiteral("-"));
    goHome();
}

void CountryStep::goHome() {
    qCInfo(lcSignIn) << "entering as" << m_screen.record().UserName.value_or(QString());
    emit finished();
}
