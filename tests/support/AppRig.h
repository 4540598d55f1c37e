#pragma once

#include "AppLifecycle.h"
#include "ChatApp.h"
#include "HouseAdService.h"
#include "InAppCameraPermission.h"
#include "Main.h"
#include "QmlMessagesFail.h"
#include "TestServices.h"

#include <QImage>
#include <QUrl>

#include <functional>
#include <memory>

class QQuickItem;
class QQuickWindow;

// The real app, views included, on test services, driven through its
// window as a user would. Any QML warning or error fails the test.
//
//     AppRig app({.configHost = stack.webUrl(), .profile = agreed});
//     QVERIFY(app.startToLogin());
//     QVERIFY(app.clickWhenShown("text", "Sign in"));
class AppRig : public TestServices {
public:
    struct Setup {
        QUrl configHost{};
        QString deviceId = QStringLiteral("ui-device");
        // Saved before Main reads it.
        Profile profile{};
        // Takes the place of the recording toast, e.g. one the views draw.
        Toast* toast = nullptr;
        // Takes the place of the recording share sheet, e.g. one the views draw.
        ShareSheet* shareSheet = nullptr;
        // The desktop publisher with its test pattern in place of the
        // recording one, for a broadcast that really goes out.
        bool testPatternCamera = false;
        // The desktop's own permission prompt in place of the scripted one.
        bool inAppCameraPrompt = false;
        // The device's language.
        QString lang = QStringLiteral("en");
        // The desktop's house adverts from the config host's ads/ in place
        // of the recording service.
        bool houseAds = false;
    };

    explicit AppRig(const Setup& setup);

    QmlMessagesFail qmlGuard;
    AppLifecycle lifecycle;
    InAppCameraPermission inAppCameraPermission;
    std::unique_ptr<HouseAdService> houseAds;
    std::unique_ptr<Main> main;
    std::unique_ptr<ChatApp> chatApp;

    QQuickWindow* window() const { return chatApp->window(); }

    // Starts the app; true once its window is exposed.
    bool start();
    // Starts the app and waits for the login screen.
    bool startToLogin();

    // A control the user can see, by its text or by its object name.
    QQuickItem* visible(const char* property, const QString& value) const;
    QQuickItem* visible(const std::function<bool(QQuickItem*)>& wanted) const;

    // The window as it is now, also saved for people to look at as
    // screenshots/NAME.png in the build folder; nothing compares it.
    QImage screenshot(const QString& name) const;

    void click(QQuickItem* item) const;
    // Waits for a visible control with this text or object name and clicks it.
    bool clickWhenShown(const char* property, const QString& value) const;
    // Clicks the field of this object name and types `text` (Latin-1) key by
    // key; true when the field then holds exactly that text.
    bool type(const QString& objectName, const QString& text) const;
};

// A loopback address where nothing listens, for a configuration host that
// is down; empty when no port could be had.
QUrl refusingHost();
