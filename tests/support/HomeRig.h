#pragma once

#include "AppStart.h"
#include "ChatConnection.h"
#include "ChatWire.h"
#include "DevStack.h"
#include "HomeScreen.h"
#include "Main.h"
#include "NavigationEvents.h"
#include "SharedObject.h"
#include "Startup.h"
#include "TestServices.h"

#include <QObject>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <memory>

// One signed-in app without views against the dev stack: the real start-up
// (configuration from the web host, agreement accepted), a guest connect
// record, and a fresh HomeScreen controller made whenever the navigator
// shows the home screen, as the view does in the app.
class HomeRig : public QObject, public TestServices {
public:
    std::unique_ptr<Main> main;
    std::unique_ptr<AppStart> start;

    HomeRig(const DevStack& stack, const QString& name, bool withTestPattern = false)
        : TestServices("dev-" + name) {
        testPatternCamera = withTestPattern;
        main = std::make_unique<Main>(settings(stack.webUrl()), services());
        start = std::make_unique<AppStart>(*main);
        main->myNCObject.UserName = name;
        main->myNCObject.myGender = QStringLiteral("female");
        main->myNCObject.appVer = QString::fromLatin1(wire::protocolVersion);
        main->myNCObject.myAge = 18;
        QObject::connect(main->myNavigator, &Navigator::showScreen, this,
                         [this](const QString& id) { screenShown(id); });
    }

    ~HomeRig() override { delete m_home; }

    // Start-up up to the login screen, then "goHomeScreen" as the login
    // screen sends it. False when a step did not happen in time.
    bool signIn() {
        start->addedToStage();
        Startup& startup = *start->startup();
        if (!QTest::qWaitFor(
                [&] {
                    return startup.state() == Startup::State::Agreement ||
                           startup.state() == Startup::State::Started;
                },
                15000)) {
            return false;
        }
        if (startup.state() == Startup::State::Agreement) {
            startup.agree();
        }
        return main->myNavigator->currentScreen() == "loginScreen" && enter();
    }

    bool enter() { return main->myNavigator->dispatch(navigation::goHomeScreen) && home(); }

    QString screen() const { return main->myNavigator->currentScreen(); }
    // The home screen on show; null while another screen is shown.
    HomeScreen* home() const { return screen() == "homeScreen" ? m_home : nullptr; }
    int homesMade() const { return m_homesMade; }
    // The names in the room's users shared object, sorted.
    QStringList roomUsers() const {
        QStringList names;
        if (rtmp::SharedObject* users = home() ? home()->chatConnection()->usersSO() : nullptr) {
            for (const rtmp::AmfValue& record : users->data()) {
                names.append(record["UserName"].toString());
            }
        }
        names.sort();
        return names;
    }

    // Waits for the server to name the room and give its count.
    bool inRoom(const QString& title, int timeoutMs = 10000) const {
        return QTest::qWaitFor(
            [&] {
                return home() && home()->roomTitle() == title && !home()->coverShown() &&
                       !main->changingRoom;
            },
            timeoutMs);
    }

    // A line with this message text is in the run's message cache.
    bool cached(const QString& message) const {
        const auto& lines = main->MESSAGES_CACHE;
        return std::any_of(lines.cbegin(), lines.cend(),
                           [&](const ChatLine& line) { return line.message == message; });
    }

private:
    void screenShown(const QString& id) {
        // The screen that sent the event may still be on the stack of this
        // call; it goes once the event loop turns, like a view's controller.
        if (m_home) {
            m_home->deleteLater();
            m_home = nullptr;
        }
        if (id == "homeScreen") {
            m_home = new HomeScreen;
            m_home->setMain(main.get());
            m_home->initialize();
            ++m_homesMade;
        }
    }

    HomeScreen* m_home = nullptr;
    int m_homesMade = 0;
};
