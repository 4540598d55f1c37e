#pragma once

#include "AppSettings.h"
#include "Language.h"
#include "RemoteConfig.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ConnectionChecker;
class ProfileManager;
class QNetworkAccessManager;

// The start-up sequence: the language file, the probe of the configuration
// host, the configuration document and the two word lists, then the
// privacy agreement or the login screen. It reports what arrives and
// knows nobody who keeps it (AppStart does that); the view shows the
// cover, the error panel and the agreement from here.
class Startup : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app's start")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool coverVisible READ coverVisible NOTIFY stateChanged)
    Q_PROPERTY(bool spinnerVisible READ spinnerVisible NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)

public:
    enum class State {
        Idle,       // created, not on the stage yet
        Attempting, // white cover and spinner
        Failed,     // "Network Error" over the cover
        Configured, // configuration in, waiting for the language
        Agreement,  // privacy agreement over an empty screen
        Declined,   // empty screen until the app is closed
        Started,    // the navigator has its root screen
    };
    Q_ENUM(State)

    // Reads the agreement from the profile and asks for the language file
    // of `lang`.
    Startup(const AppSettings& settings, const QString& lang, QNetworkAccessManager* network,
            ProfileManager& profiles, QObject* parent = nullptr);
    ~Startup() override;

    // One attempt: the probe, then the configuration and both lists.
    void checkInternetConn();
    Q_INVOKABLE void tryAgain();
    Q_INVOKABLE void agree();
    Q_INVOKABLE void decline();

    State state() const { return m_state; }
    bool coverVisible() const;
    bool spinnerVisible() const { return m_spinner && coverVisible(); }
    QString errorMessage() const { return m_errorMessage; }

signals:
    void stateChanged();
    // Each request as it is made, for the log and the tests.
    void requestStarted(const QString& what);
    // The language file; nothing when it could not be read.
    void languageLoaded(const std::optional<Language>& language);
    void configurationLoaded(const RemoteConfig& config);
    // The host's list, or the built-in one when the host's failed.
    void badWordsReady(const QStringList& words);
    void countryCodesReady(const QStringList& codes);
    // Start-up is through: the login screen comes next.
    void readyForLogin();

private:
    void loadConfig();
    void loadList(const QString& file, void (Startup::*loaded)(const QByteArray&),
                  void (Startup::*failed)());
    void configLoaded(const QByteArray& text);
    void configError();
    void badWordsLoaded(const QByteArray& text);
    void badWordsError();
    void countryCodesLoaded(const QByteArray& text);
    void countryCodesError();
    void loadLanguage();
    void finishStartupWhenReady();
    void showErrorAlert(const QString& errMsg);
    void agreeAlert();
    void openLogin();
    void setState(State state);
    QUrl hostUrl(const QString& file) const;
    bool isCurrent(int attempt) const { return attempt == m_attempt; }

    const AppSettings m_settings;
    const QString m_lang;
    QNetworkAccessManager* m_network;
    ProfileManager& m_profiles;
    State m_state = State::Idle;
    QString m_errorMessage;
    // The privacy agreement was accepted in an earlier run.
    bool agreement = false;
    bool m_configured = false;
    bool m_languageLoaded = false;
    bool m_spinner = false;
    int m_attempt = 0;
    ConnectionChecker* m_checker = nullptr;
};
