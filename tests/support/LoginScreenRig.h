#pragma once

#include "Alerts.h"
#include "AppSettings.h"
#include "AppStart.h"
#include "LoginScreen.h"
#include "Main.h"
#include "MemoryCredentialStore.h"
#include "ProfileManager.h"
#include "ScreenTable.h"
#include "StoredProfile.h"
#include "Toast.h"
#include "UrlOpener.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// One showing of the login screen on a fresh Main, with recording doubles
// for the toast and the store page, a credential store in memory and the
// profile in a data directory (its own, or one shared with a later rig to
// play the next showing on the same device).
//
//     LoginScreenRig rig;
//     QVERIFY(rig.open({}, stack.webUrl()));
//     rig.screen->guestEntry()->chatButtonHandler();
struct LoginScreenRig {
    QTemporaryDir ownDir;
    QString dataDir;
    QNetworkAccessManager network;
    MemoryCredentialStore credentials;
    ProfileManager profiles;
    RecordingToast toast;
    RecordingUrlOpener opener;
    std::unique_ptr<Main> main;
    std::unique_ptr<AppStart> start;
    std::unique_ptr<LoginScreen> screen;

    explicit LoginScreenRig(const QString& sharedDataDir = {})
        : dataDir(sharedDataDir.isEmpty() ? ownDir.path() : sharedDataDir)
        , profiles(dataDir, &credentials) {}

    static AppSettings settings(const QString& dataDir) {
        AppSettings s = AppSettings::defaults();
        s.dataDir = dataDir;
        s.lang = "en";
        s.guestPicUrl = "http://127.0.0.1:9/pics/guest.png";
        s.storePage = "http://127.0.0.1:9/store.html";
        return s;
    }

    // `profile` is saved first when given; `web` stands for regPHP, and
    // countryPHP is its "country.php". The screens are the app's table,
    // with the login screen as the root.
    bool open(const Profile& profile = {}, const QUrl& web = {}, int requestTimeoutMs = 10000) {
        preset(profiles, profile);
        main = std::make_unique<Main>(settings(dataDir), Main::Services{.network = &network,
                                                                        .profiles = &profiles,
                                                                        .toast = &toast,
                                                                        .urlOpener = &opener});
        start = std::make_unique<AppStart>(*main);
        if (!QTest::qWaitFor([this] { return main->langLoaded; })) {
            return false;
        }
        main->regPHP = web.toString();
        main->countryPHP = web.isEmpty() ? QString() : web.resolved(QUrl("country.php")).toString();
        ScreenTable::registerAll(*main->myNavigator);
        main->myNavigator->setRootScreen("loginScreen");
        screen = std::make_unique<LoginScreen>();
        screen->setMain(main.get());
        screen->setRequestTimeout(requestTimeoutMs);
        screen->initialize();
        return true;
    }

    QString text(const char* key) const { return main->text(key); }
    bool wentHome() const { return main->myNavigator->currentScreen() == "homeScreen"; }
    ConnectRecord& record() const { return main->myNCObject; }
    // The app's alerts, where the screen shows its messages.
    Alerts& alerts() const { return *main->alerts(); }

    // Chooses the button of the alert on screen that answers `data` (its
    // data text, or its label when it has none); false when no alert shows
    // such a button.
    bool answerAlert(const QString& data) const {
        const QVariantList buttons = alerts().buttons();
        for (int i = 0; i < buttons.size(); ++i) {
            const QVariantMap button = buttons.at(i).toMap();
            const QString answer = button.value("data").toString();
            if ((answer.isEmpty() ? button.value("label").toString() : answer) == data) {
                alerts().choose(i);
                return true;
            }
        }
        return false;
    }

    // Fills the register panel and answers its confirmation; false when no
    // confirmation asked for that answer.
    bool signUp(const QString& nickname, const QString& email, const QString& gender = "male",
                const QString& answer = "YES") {
        screen->showRegister();
        screen->registration()->setNickname(nickname);
        screen->registration()->setRegEmail(email);
        screen->registration()->setRegEmailConfirm(email);
        screen->registration()->setGender(gender);
        screen->registration()->regButtonHandler();
        return answerAlert(answer);
    }

    void resetPassword(const QString& email) {
        screen->showReset();
        screen->passwordReset()->setResetEmail(email);
        screen->passwordReset()->resetButtonHandler();
    }

    void enterAsGuest(const QString& name) {
        screen->showUserNameInput();
        screen->guestEntry()->setUserName(name);
        screen->guestEntry()->chatButtonHandler();
    }

    void signIn(const QString& email, const QString& password) {
        screen->showLogin();
        screen->accountLogin()->setLoginEmail(email);
        screen->accountLogin()->setLoginPassword(password);
        screen->accountLogin()->loginButtonHandler();
    }
};
