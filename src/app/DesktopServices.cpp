/*
 * Builds the desktop's device services as members of one object and lends them to Main as plain
 * pointers, so that object has to outlive the Main using them.
 */
#include "DesktopServices.h"

#include "ModuleCameraPublisher.h"

// Members are built in the header's order, so the credentials exist before the profiles that take
// their address, and the URL opener before the share sheet.
DesktopServices::DesktopServices(const AppSettings& settings)
    : camera(settings.camera)
    , credentials(QStringLiteral("Brizzolan"))
    , profiles(settings.dataDir, &credentials)
    , deviceId(settings.dataDir)
    , imagePicker(settings.camera)
    , shareSheet(&urlOpener)
    , ads(&network, settings.ads == QLatin1String("off") ? QUrl() : QUrl(settings.adServer))
    , gps(settings.nmeaFile) {}

Main::Services DesktopServices::services() {
    return {.network = &network,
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
            .ads = &ads,
            .locationPermission = &locationPermission,
            .gps = &gps,
            .makeCameraPublisher = [camera = camera] {
                // The lambda keeps its own copy of the camera choice, and each call makes a new
                // publisher for the caller to own.
                return std::make_unique<ModuleCameraPublisher>(camera);
            }};
}
