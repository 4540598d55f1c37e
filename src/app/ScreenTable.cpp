#include "ScreenTable.h"

#include "Navigator.h"

namespace {
QUrl screenView(const char* file) {
    return QUrl(QStringLiteral("qrc:/qt/qml/Brizzolan/qml/screens/") + QLatin1String(file));
}
} // namespace

void ScreenTable::registerAll(Navigator& navigator) {
    navigator.registerScreen(QStringLiteral("loginScreen"),
                             {screenView("LoginScreenView.qml"),
                              {{QStringLiteral("goHomeScreen"), QStringLiteral("homeScreen")}},
                              {}});
    navigator.registerScreen(QStringLiteral("homeScreen"),
                             {screenView("HomeScreenView.qml"),
                              {{QStringLiteral("goSettings"), QStringLiteral("settingsScreen")},
                               {QStringLiteral("goLogin"), QStringLiteral("loginScreen")},
                               {QStringLiteral("goMap"), QStringLiteral("userMap")},
                               {QStringLiteral("goLikes"), QStringLiteral("likesScreen")}},
                              {}});
    navigator.registerScreen(QStringLiteral("settingsScreen"),
                             {screenView("SettingsScreenView.qml"),
                              {{QStringLiteral("goMap"), QStringLiteral("userMap")},
                               {QStringLiteral("goLikes"), QStringLiteral("likesScreen")}},
                              QStringLiteral("complete")});
    navigator.registerScreen(QStringLiteral("likesScreen"),
                             {screenView("LikesScreenView.qml"), {}, QStringLiteral("complete")});
    navigator.registerScreen(QStringLiteral("userMap"),
                             {screenView("UserMapView.qml"), {}, QStringLiteral("complete")});
}
