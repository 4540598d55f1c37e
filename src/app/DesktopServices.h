#pragma once

#include "AppSettings.h"
#include "DesktopImagePicker.h"
#include "DeviceId.h"
#include "HouseAdService.h"
#include "InAppCameraPermission.h"
#include "InAppLocationPermission.h"
#include "KeepAwake.h"
#include "KeychainCredentialStore.h"
#include "Main.h"
#include "ModuleSoundOutput.h"
#include "OpenCvFaceDetector.h"
#include "ProfileManager.h"
#include "QtGpsService.h"
#include "ShareSheet.h"
#include "Toast.h"
#include "UrlOpener.h"

#include <QNetworkAccessManager>

// The device services of a desktop run, made together so that the program
// and whatever starts the app like it (the start-up benchmark) wire the same
// ones. Made after the QGuiApplication.
struct DesktopServices {
    explicit DesktopServices(const AppSettings& settings);

    Main::Services services();

    QString camera; // the camera choice of the settings
    QNetworkAccessManager network;
    KeychainCredentialStore credentials;
    ProfileManager profiles;
    StoredDeviceId deviceId;
    ScreenSaverKeepAwake keepAwake;
    InAppToast toast;
    ModuleSoundOutput sounds;
    DesktopUrlOpener urlOpener;
    InAppCameraPermission cameraPermission;
    DesktopImagePicker imagePicker;
    OpenCvFaceDetector faceDetector;
    InAppShareSheet shareSheet;
    HouseAdService ads;
    InAppLocationPermission locationPermission;
    QtGpsService gps;
};
