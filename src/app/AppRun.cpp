#include "AppRun.h"

#include "AppLifecycle.h"
#include "AppSettings.h"
#include "ChatApp.h"
#include "CommandLine.h"
#include "DesktopServices.h"
#include "Main.h"
#include "ScreenshotWriter.h"
#include "Startup.h"

#include <QFont>
#include <QGuiApplication>
#include <QMetaEnum>

int runApp(int argc, char* argv[], const std::function<void(Main&, ChatApp&)>& beforeStart) {
    // Options are read before the window system is touched, so that --help
    // works on a machine without a display.
    AppSettings settings = AppSettings::defaults();
    if (const std::optional<int> exit =
            AppSettings::fromCommandLine(CommandLine::arguments(argc, argv), settings)) {
        return *exit;
    }

    QGuiApplication app(argc, argv);
    QGuiApplication::setFont(QFont(QStringLiteral("Roboto")));

    DesktopServices desktop(settings);
    GuiAppLifecycle lifecycle;
    Main main(settings, desktop.services());
    ChatApp chatApp(&main, &lifecycle);
    if (beforeStart) {
        beforeStart(main, chatApp);
    }
    if (!chatApp.start()) {
        return 1;
    }
    if (!settings.screenshotDir.isEmpty()) {
        auto* screenshots =
            new ScreenshotWriter(chatApp.window(), settings.screenshotDir, &chatApp);
        // One picture for every screen shown and every start-up step.
        QObject::connect(main.myNavigator, &Navigator::showScreen, screenshots,
                         [screenshots](const QString& id) { screenshots->viewChanged(id); });
        Startup* startup = chatApp.startup();
        QObject::connect(startup, &Startup::stateChanged, screenshots, [screenshots, startup] {
            screenshots->viewChanged(QString::fromLatin1(
                QMetaEnum::fromType<Startup::State>().valueToKey(int(startup->state()))));
        });
        // The first screen may already show: start() answers the start-up's
        // downloads while it builds the window.
        const QString shown = main.myNavigator->currentScreen();
        screenshots->viewChanged(shown.isEmpty() ? QStringLiteral("start") : shown);
    }
    return app.exec();
}
