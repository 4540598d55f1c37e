/*
 * Feeds named events to a Navigator filled by ScreenTable::registerAll and checks the stack of
 * screens that results. Each test builds its own navigator, registers the screens and then sets
 * the root, since a root name that is not registered is refused. The data-driven test compares
 * only the final stack. The others watch showScreen with a spy or read the current screen, to pin
 * down when a showing is signalled and when a root is accepted.
 */
#include "NavigationEvents.h"
#include "Navigator.h"
#include "ScreenTable.h"

#include <QSignalSpy>
#include <QTest>

class TestNavigator : public QObject {
    Q_OBJECT

private slots:
    void events_data() {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("stack");
        QTest::newRow("enter") << QStringList{navigation::goHomeScreen}
                               << QStringList{"loginScreen", "homeScreen"};
        // The same screen may be on the stack twice: goLogin does not return to the login screen
        // at the bottom.
        QTest::newRow("login pushes a new login screen")
            << QStringList{navigation::goHomeScreen, navigation::goLogin}
            << QStringList{"loginScreen", "homeScreen", "loginScreen"};
        QTest::newRow("settings and back")
            << QStringList{navigation::goHomeScreen, navigation::goSettings, navigation::complete}
            << QStringList{"loginScreen", "homeScreen"};
        // The stack grows to four screens, and each complete takes one off: 4, 3, 2.
        QTest::newRow("map from settings, back twice")
            << QStringList{navigation::goHomeScreen, navigation::goSettings, navigation::goMap,
                           navigation::complete, navigation::complete}
            << QStringList{"loginScreen", "homeScreen"};
        // The first two events arrive while loginScreen is on top and the last while homeScreen
        // is, so only the first goHomeScreen changes the stack.
        QTest::newRow("events another screen answers are ignored")
            << QStringList{navigation::goSettings, navigation::complete, navigation::goHomeScreen,
                           navigation::goHomeScreen}
            << QStringList{"loginScreen", "homeScreen"};
        QTest::newRow("home has no way back")
            << QStringList{navigation::goHomeScreen, navigation::complete}
            << QStringList{"loginScreen", "homeScreen"};
    }

    void events() {
        QFETCH(QStringList, events);
        QFETCH(QStringList, stack);
        Navigator navigator;
        ScreenTable::registerAll(navigator);
        QVERIFY(navigator.setRootScreen("loginScreen"));
        for (const QString& event : events) {
            navigator.dispatch(event);
        }
        QCOMPARE(navigator.stack(), stack);
    }

    void everyShowingIsAFreshView() {
        Navigator navigator;
        ScreenTable::registerAll(navigator);
        // The spy has to exist before the root is set, because the root's own showing is the first
        // of the four counted: login, home, settings, then home again.
        QSignalSpy shown(&navigator, &Navigator::showScreen);
        navigator.setRootScreen("loginScreen");
        navigator.dispatch(navigation::goHomeScreen);
        navigator.dispatch(navigation::goSettings);
        navigator.dispatch(navigation::complete);
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown.last().at(0).toString(), QString("homeScreen"));
        QCOMPARE(shown.last().at(1).toUrl(), navigator.viewOf("homeScreen"));
        QCOMPARE(shown.last().at(2).value<Navigator::Transition>(), Navigator::Pop);
    }

    void rootIsSetOnce() {
        Navigator navigator;
        ScreenTable::registerAll(navigator);
        // A refused name must not use up the one chance to set a root, so the next call still
        // succeeds.
        QVERIFY(!navigator.setRootScreen("nowhere"));
        QVERIFY(navigator.setRootScreen("loginScreen"));
        navigator.dispatch(navigation::goHomeScreen);
        QVERIFY(!navigator.setRootScreen("loginScreen"));
        QCOMPARE(navigator.currentScreen(), QString("homeScreen"));
    }

    void popToRootShowsAFreshRoot() {
        Navigator navigator;
        ScreenTable::registerAll(navigator);
        navigator.setRootScreen("loginScreen");
        navigator.dispatch(navigation::goHomeScreen);
        navigator.dispatch(navigation::goSettings);
        // Created only now, so the three earlier showings are not counted. Dropping two screens at
        // once must signal one showing, not one for each screen passed.
        QSignalSpy shown(&navigator, &Navigator::showScreen);
        navigator.popToRoot();
        QCOMPARE(navigator.stack(), QStringList{"loginScreen"});
        QCOMPARE(shown.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestNavigator)
#include "tst_navigator.moc"
