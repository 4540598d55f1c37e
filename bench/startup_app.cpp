// The start-up benchmark's own side: the app as the program starts it, with
// the desktop services, up to the first frame that shows the login screen.
//
//     startup_app --config-host URL --data-dir DIR

#include "AppLifecycle.h"
#include "ChatApp.h"
#include "CommandLine.h"
#include "DesktopServices.h"
#include "FirstFrame.h"
#include "Main.h"

#include <QFont>

int main(int argc, char* argv[]) {
    AppSettings settings = AppSettings::defaults();
    if (const std::optional<int> exit =
            AppSettings::fromCommandLine(CommandLine::arguments(argc, argv), settings)) {
        return *exit;
    }
    MediaSoundOutput::preferFfmpegBackend();
    QGuiApplication app(argc, argv);
    QGuiApplication::setFont(QFont(QStringLiteral("Roboto")));

    DesktopServices desktop(settings);
    GuiAppLifecycle lifecycle;
    Main main(settings, desktop.services());
    ChatApp chatApp(&main, &lifecycle);
    QObject::connect(main.myNavigator, &Navigator::showScreen, &app, [&](const QString& id) {
        if (id == QLatin1String("loginScreen")) {
            bench::reportNextFrame(chatApp.window());
        }
    });
    if (!chatApp.start()) {
        return 1;
    }
    return app.exec();
}
