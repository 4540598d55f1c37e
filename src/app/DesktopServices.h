#pragma once

#include "AppSettings.h"
#include "DeviceId.h"
#include "KeepAwake.h"
#include "KeychainCredentialStore.h"
#include "Main.h"
#include "LazySoundOutput.h"
#include "ProfileManager.h"
#include "Toast.h"
#include "UrlOpener.h"

#include <QNetworkAccessManager>

// The device services of a desktop run, made together so that the program
// and whatever starts the app like it (the start-up benchmark) wire the same
// ones. Made after the QGuiApplication.
struct DesktopServices {
    explicit DesktopServices(const AppSettings& settings);

    Main::Services services();

    QNetworkAccessManager network;
    KeychainCredentialStore credentials;
    ProfileManager profiles;
    StoredDeviceId deviceId;
    ScreenSaverKeepAwake keepAwake;
    InAppToast toast;
    LazySoundOutput sounds;
    DesktopUrlOpener urlOpener;
};
