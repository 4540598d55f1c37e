/*
 * Fills the navigator with the app's screens, tying each id to a QML file, the events that push
 * another screen and the event that goes back. Target ids are plain strings that the navigator
 * does not check, so a renamed id has to change in every entry that leads to it.
 */
#include "ScreenTable.h"

#include "NavigationEvents.h"
#include "Navigator.h"

namespace {
QUrl screenView(const char* file) {
    return QUrl(QStringLiteral("qrc:/qt/qml/Brizzolan/qml/screens/") + QLatin1String(file));
}
} // namespace

void ScreenTable::registerAll(Navigator& navigator) {
    navigator.registerScreen(
        QString::fromLatin1(firstScreen),
        {screenView("LoginScreenView.qml"),
         {{QString::fromLatin1(navigation::goHomeScreen), QStringLiteral("homeScreen")}},
         {}});
    // The empty last field means no pop event, so "complete" is not answered here. goLogin is a
    // push as well: it puts loginScreen on top of homeScreen.
    navigator.registerScreen(
        QStringLiteral("homeScreen"),
        {screenView("HomeScreenView.qml"),
         {{QString::fromLatin1(navigation::goSettings), QStringLiteral("settingsScreen")},
          {QString::fromLatin1(navigation::goLogin), QStringLiteral("loginScreen")},
          {QString::fromLatin1(navigation::goMap), QStringLiteral("userMap")},
          {QString::fromLatin1(navigation::goLikes), QStringLiteral("likesScreen")}},
         {}});
    navigator.registerScreen(
        QStringLiteral("settingsScreen"),
        {screenView("SettingsScreenView.qml"),
         {{QString::fromLatin1(navigation::goMap), QStringLiteral("userMap")},
          {QString::fromLatin1(navigation::goLikes), QStringLiteral("likesScreen")}},
         QString::fromLatin1(navigation::complete)});
    navigator.registerScreen(
        QStringLiteral("likesScreen"),
        {screenView("LikesScreenView.qml"), {}, QString::fromLatin1(navigation::complete)});
    // Reached from both homeScreen and settingsScreen; "complete" returns to whichever lies below
    // it on the stack.
    navigator.registerScreen(
        QStringLiteral("userMap"),
        {screenView("UserMapView.qml"), {}, QString::fromLatin1(navigation::complete)});
}

QList<QUrl> ScreenTable::firstScreenViews() {
    // The first file has to stay the one registered for firstScreen above, or the app would
    // compile a view it does not open with.
    return {screenView("LoginScreenView.qml"), screenView("login/GuestPanel.qml")};
}
