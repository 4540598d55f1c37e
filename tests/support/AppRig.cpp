/*
 * Builds the app on the doubles inherited from TestServices and drives it with real window events.
 * The constructor settles services and settings before Main exists, and start() then shows and
 * activates the window that lookups, clicks and screenshots go through. A lookup gives the item
 * found at that moment, so the methods that wait repeat it while the event loop turns.
 * refusingHost() stands apart and gives a test an address whose connections fail.
 */
#include "AppRig.h"

#include "PictureWindow.h"

#include "SceneItems.h"
#include "StoredProfile.h"

#include <QDir>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTest>

#include <functional>

AppRig::AppRig(const Setup& setup)
    : TestServices(setup.deviceId) {
    preset(profiles, setup.profile);
    testPatternCamera = setup.testPatternCamera;
    Main::Services appServices = services(setup.toast, setup.shareSheet);
    // Replacements go into the local appServices, so they must be made before Main is constructed
    // from it.
    if (setup.inAppCameraPrompt) {
        appServices.cameraPermission = &inAppCameraPermission;
    }
    if (setup.houseAds) {
        // The ads services take only a raw pointer, so the member owns the object; it is declared
        // before main and therefore destroyed after it. The config host needs its trailing slash,
        // or resolved() would replace the last path segment instead of adding ads/.
        houseAds =
            std::make_unique<HouseAdService>(&network, setup.configHost.resolved(QUrl("ads/")));
        appServices.ads = houseAds.get();
    }
    AppSettings appSettings = settings(setup.configHost);
    appSettings.lang = setup.lang;
    main = std::make_unique<Main>(appSettings, appServices);
    // Declared after main, chatApp is destroyed first, while the Main it points to still exists.
    chatApp = std::make_unique<ChatApp>(main.get(), &lifecycle);
}

// The window takes the keyboard as a user's would; on a window system with
// no window manager (Xvfb) nothing else activates it.
bool AppRig::start() {
    if (!chatApp->start() || !QTest::qWaitForWindowExposed(window())) {
        return false;
    }
    window()->requestActivate();
    return QTest::qWaitForWindowActive(window());
}

bool AppRig::startToLogin() {
    return start() &&
           QTest::qWaitFor([this] { return main->myNavigator->currentScreen() == "loginScreen"; },
                           15000);
}

QQuickItem* AppRig::visible(const char* property, const QString& value) const {
    return findShown(window()->contentItem(), property, value);
}

QQuickItem* AppRig::visible(const std::function<bool(QQuickItem*)>& wanted) const {
    return findShown(window()->contentItem(), wanted);
}

QImage AppRig::screenshot(const QString& name) const {
    const QString folder = qEnvironmentVariable("BRIZZOLAN_BINARY_DIR", QDir::tempPath()) +
                           QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    // What the user sees: the window with its child windows (a player, and
    // the player's bar inside it) over it; a picture window lies under its
    // Qt Quick siblings. The painter works in the window's units at every
    // device pixel ratio.
    QImage image = window()->grabWindow().convertToFormat(QImage::Format_RGB32);
    QPainter painter(&image);
    // A std::function, because the lambda calls itself. Positions are relative to the parent, so
    // origin adds up: a child at (5,5) in a window at (10,20) is drawn at (15,25).
    const std::function<void(const QWindow*, QPoint)> drawChildren = [&](const QWindow* parent,
                                                                         QPoint origin) {
        // Direct children only; deeper ones are reached by the recursion, which knows their
        // parent's origin.
        for (PictureWindow* child :
             parent->findChildren<PictureWindow*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible()) {
                painter.drawImage(QRect(origin + child->position(), child->size()),
                                  child->picture());
            }
        }
        for (QQuickWindow* child :
             parent->findChildren<QQuickWindow*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible()) {
                const QPoint at = origin + child->position();
                painter.drawImage(at, child->grabWindow());
                drawChildren(child, at);
            }
        }
    };
    drawChildren(window(), QPoint());
    painter.end();
    image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

void AppRig::click(QQuickItem* item) const {
    clickCentre(window(), item);
}

bool AppRig::clickWhenShown(const char* property, const QString& value) const {
    QQuickItem* item = nullptr;
    // The assignment is also the condition: a null result keeps the wait going until qWaitFor's
    // default timeout.
    if (!QTest::qWaitFor([&] { return (item = visible(property, value)); })) {
        return false;
    }
    click(item);
    return true;
}

bool AppRig::type(const QString& objectName, const QString& text) const {
    QQuickItem* field = nullptr;
    if (!QTest::qWaitFor([&] { return (field = visible("objectName", objectName)); })) {
        return false;
    }
    click(field);
    // Keys are sent to the window, which passes them to the item with focus, so typing earlier
    // could lose the first characters.
    if (!QTest::qWaitFor([field] { return field->hasActiveFocus(); })) {
        return false;
    }
    for (const char key : text.toLatin1()) {
        QTest::keyClick(window(), key);
    }
    return field->property("text").toString() == text;
}

QUrl refusingHost() {
    QTcpServer closed;
    if (!closed.listen(QHostAddress::LocalHost)) {
        return {};
    }
    // The server closes as it goes, so connections to the port are refused.
    return QUrl(QString("http://127.0.0.1:%1/").arg(closed.serverPort()));
}
