// The app's QML modules are static libraries: a program registers each
// module's plugin once, here, before the engine looks for them.
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(BrizzolanPlugin)
Q_IMPORT_QML_PLUGIN(Brizzolan_PlatformPlugin)
Q_IMPORT_QML_PLUGIN(Brizzolan_UtilsPlugin)
Q_IMPORT_QML_PLUGIN(Brizzolan_ModelsPlugin)
Q_IMPORT_QML_PLUGIN(Brizzolan_AppPlugin)
Q_IMPORT_QML_PLUGIN(Brizzolan_ScreensPlugin)
Q_IMPORT_QML_PLUGIN(Brizzolan_HomePlugin)
Q_IMPORT_QML_PLUGIN(Brizzolan_LoginPlugin)
Q_IMPORT_QML_PLUGIN(Brizzolan_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Brizzolan_LikesPlugin)
Q_IMPORT_QML_PLUGIN(Brizzolan_MapPlugin)
Q_IMPORT_QML_PLUGIN(Brizzolan_TileMapPlugin)
