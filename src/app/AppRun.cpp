#include "AppRun.h"

#include "AppLifecycle.h"
#include "AppSettings.h"
#include "ChatApp.h"
#include "CommandLine.h"
#include "DesktopServices.h"
#include "Main.h"
#include "MediaSoundOutput.h"
#include "ScreenshotWriter.h"

#include <QFont>
#include <QGuiApplication>

int runApp(int argc, char* argv[], const std::function<void(Main&, ChatApp&)>& beforeStart) {
    // Options are read before the window system is touched, so that --help
    // works on a machine without a display.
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
    if (beforeStart) {
        beforeStart(main, chatApp);
    }
    if (!chatApp.start()) {
        return 1;
    }
    if (!settings.screenshotDir.isEmpty()) {
        auto* screenshots =
            new ScreenshotWriter(chatApp.window(), settings.screenshotDir, &chatApp);
        QObject::connect(&main, &Main::viewChanged, screenshots, &ScreenshotWriter::viewChanged);
        screenshots->viewChanged(QStringLiteral("start"));
    }
    return app.exec();
}
