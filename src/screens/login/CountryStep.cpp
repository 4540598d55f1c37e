#include "CountryStep.h"

#include "CountryRequest.h"
#include "LoginScreen.h"
#include "NavigationEvents.h"
#include "ProfileManager.h"
#include "SignInLog.h"
#include "WordFilter.h"

CountryStep::CountryStep(LoginScreen& screen)
    : m_screen(screen) {}

void CountryStep::checkISO(const QString& code) {
    Main& main = *m_screen.main();
    const QString mapped = WordFilter::applyReplacements(code, WordFilter::loginLookAlikes());
    for (const QString& listed : std::as_const(main.ISOCodes)) {
        if (mapped.contains(listed)) {
            main.myNCObject.myGender = QStringLiteral("male");
        }
    }
}

void CountryStep::getCountryName() {
    Main& main = *m_screen.main();
    const Profile& profile = m_screen.profiles().profile();
    if (profile.myCountry) {
        const QString code = profile.myCountryCode.value_or(QString());
        main.myNCObject.myCountry = *profile.myCountry;
        main.myNCObject.myCountryCode = code;
        checkISO(code);
        goHome();
        return;
    }
    auto* request = new CountryRequest(main.services().network, m_screen.requestTimeout(), this);
    connect(request, &CountryRequest::answered, this,
            [this, request](const CountryRequest::Answer& answer) {
                request->deleteLater();
                countryAnswered(answer.country, answer.code);
            });
    connect(request, &CountryRequest::failed, this, [this, request] {
        request->deleteLater();
        onCountryError();
    });
    request->send(main.countryPHP);
}

void CountryStep::countryAnswered(const QString& country, const QString& code) {
    ConnectRecord& record = m_screen.main()->myNCObject;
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
    ConnectRecord& record = m_screen.main()->myNCObject;
    record.myCountry = QStringLiteral("Unknown");
    record.myCountryCode = QStringLiteral("-");
    checkISO(QStringLiteral("-"));
    goHome();
}

void CountryStep::goHome() {
    Main& main = *m_screen.main();
    qCInfo(lcSignIn) << "entering as" << main.myNCObject.UserName.value_or(QString());
    main.myNavigator->dispatch(QString::fromLatin1(navigation::goHomeScreen));
}
