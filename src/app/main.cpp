/*
 * Reads the options, builds the platform services on the stack, hands their addresses to Main and
 * runs the Qt event loop around ChatApp. Locals are destroyed in reverse order, so chatApp goes
 * before main, main before the services it was given, and the application object after all of
 * them. A new service therefore has to be declared above main. The exit code comes from the option
 * reading, from a failed start (1) or from the event loop.
 */
#include "Main.h"
#include "AppLifecycle.h"
#include "AppSettings.h"
#include "BuildSettings.h"
#include "ChatApp.h"
#include "DesktopCameraPublisher.h"
#include "DesktopImagePicker.h"
#include "DeviceId.h"
#include "InAppCameraPermission.h"
#include "KeepAwake.h"
#include "KeychainCredentialStore.h"
#include "MediaSoundOutput.h"
#include "OpenCvFaceDetector.h"
#include "ProfileManager.h"
#include "ScreenshotWriter.h"
#include "Toast.h"
#include "UrlOpener.h"

#include <QFont>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QQuickWindow>

int main(int argc, char* argv[]) {
    // These setters are static and need no application object, so the names are in place before
    // the options are read.
    QGuiApplication::setApplicationName(QStringLiteral("Brizzolan"));
    QGuiApplication::setOrganizationName(QStringLiteral("Brizzolan"));
    QGuiApplication::setApplicationVersion(QString::fromLatin1(BuildSettings::appVersion));

    // Options are read before the window system is touched, so that --help
    // works on a machine without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    AppSettings settings = AppSettings::defaults();
    // A value here, 0 included, ends the program with that code; only an empty optional lets
    // start-up go on.
    if (const std::optional<int> exit = AppSettings::fromCommandLine(arguments, settings)) {
        return *exit;
    }

    MediaSoundOutput::preferFfmpegBackend();
    // Qt may take the options it knows out of argv here, which is why the full copy in arguments
    // is made earlier.
    QGuiApplication app(argc, argv);
    QGuiApplication::setFont(QFont(QStringLiteral("Roboto")));

    QNetworkAccessManager network;
    KeychainCredentialStore credentials(QStringLiteral("Brizzolan"));
    ProfileManager profiles(settings.dataDir, &credentials);
    StoredDeviceId deviceId(settings.dataDir);
    ScreenSaverKeepAwake keepAwake;
    GuiAppLifecycle lifecycle;
    InAppToast toast;
    MediaSoundOutput sounds;
    DesktopUrlOpener urlOpener;
    InAppCameraPermission cameraPermission;
    DesktopImagePicker imagePicker(settings.camera);
    OpenCvFaceDetector faceDetector;
    InAppShareSheet shareSheet(&urlOpener);

    Main main(settings, {.network = &network,
                         .profiles = &profiles,
                         .deviceId = &deviceId,
                         .keepAwake = &keepAwake,
                         .toast = &toast,
                         .sounds = &sounds,
                         .urlOpener = &urlOpener,
                         .cameraPermission = &cameraPermission,
                         .imagePicker = &imagePicker,
                         .faceDetector = &faceDetector,
                         .shareSheet = &shareSheet,
                         .makeCameraPublisher = [camera = settings.camera] {
                             // The lambda holds its own copy of the camera setting, and every call
                             // makes a new publisher that the caller owns.
                             return std::make_unique<DesktopCameraPublisher>(camera);
                         }});
    ChatApp chatApp(&main, &lifecycle);
    if (!chatApp.start()) {
        return 1;
    }
    if (!settings.screenshotDir.isEmpty()) {
        auto* screenshots =
            new ScreenshotWriter(chatApp.window(), settings.screenshotDir, &chatApp);
        QObject::connect(&main, &Main::viewChanged, screenshots, &ScreenshotWriter::viewChanged);
        // The connection is made after start() has returned, so a viewChanged emitted during it
        // does not reach the writer; this direct call gives it its first view.
        screenshots->viewChanged(QStringLiteral("start"));
    }
    return app.exec();
}
