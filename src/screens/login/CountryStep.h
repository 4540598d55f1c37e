#pragma once

#include <QObject>
#include <QString>

class LoginScreen;

// The country step after an entry: the country stored in the profile, or
// the lookup's answer, into the connect record; then "goHomeScreen".
class CountryStep : public QObject {
    Q_OBJECT

public:
    explicit CountryStep(LoginScreen& screen);

    void getCountryName();
    // Every listed code contained in `code` (after the look-alike table)
    // makes the user's gender "male".
    void checkISO(const QString& code);

private:
    void countryAnswered(const QString& country, const QString& code);
    void onCountryError();
    void goHome();

    LoginScreen& m_screen;
};
