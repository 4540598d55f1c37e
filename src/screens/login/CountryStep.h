#pragma once

#include "SignInRequest.h"

#include <QObject>
#include <QString>
#include <QStringList>

class ProfileManager;
struct ConnectRecord;

// The country step after an entry: the country stored in the profile, or
// the lookup's answer, into the connect record; then finished(), and the
// screen goes on to the chat. It is handed what it reads and fills in, and
// knows nothing of the screen.
class CountryStep : public QObject {
    Q_OBJECT

public:
    // The user the step fills in, and the country codes' list as it is
    // when the answer comes.
    struct User {
        ProfileManager* profiles = nullptr;
        ConnectRecord* record = nullptr;
        const QStringList* countryCodes = nullptr;
    };

    using QObject::QObject;

    void getCountryName(const User& user, const SignInTarget& target);
    // Every listed code contained in `code` (after the look-alike table)
    // makes the user's gender "male".
    static void checkISO(const QString& code, const QStringList& listed, ConnectRecord& record);

signals:
    void finished();

private:
    void countryAnswered(const QString& country, const QString& code);
    void onCountryError();
    void goHome();

    User m_user;
};
