#include "DesktopServices.h"

DesktopServices::DesktopServices(const AppSettings& settings)
    : credentials(QStringLiteral("Brizzolan"))
    , profiles(settings.dataDir, &credentials)
    , deviceId(settings.dataDir) {}

Main::Services DesktopServices::services() {
    return {.network = &network,
            .profiles = &profiles,
            .credentials = &credentials,
            .deviceId = &deviceId,
            .keepAwake = &keepAwake,
            .toast = &toast,
            .sounds = &sounds,
            .urlOpener = &urlOpener};
}
