#pragma once

#include <QObject>
#include <QString>

class LoginContext;

// The country step after an entry: the country stored in the profile, or
// the lookup's answer, into the connect record; then finished(), and the
// screen goes on to the chat.
class CountryStep : public QObject {
    Q_OBJECT

public:
    explicit CountryStep(LoginContext& screen);

    void getCountryName();
    // Every listed code contained in `code` (after the look-alike table)
    // makes the user's gender "male".
    void checkISO(const QString& code);

signals:
    void finished();

private:
    void countryAnswered(const QString& country, const QString& code);
    void onCountryError();
    void goHome();

    LoginContext& m_screen;
};
