#pragma once

#include "AdService.h"
#include "AppSettings.h"
#include "CameraPermission.h"
#include "CameraPublisher.h"
#include "DeviceId.h"
#include "FaceDetector.h"
#include "GpsService.h"
#include "ImagePicker.h"
#include "KeepAwake.h"
#include "LocationPermission.h"
#include "Main.h"
#include "MemoryCredentialStore.h"
#include "ModuleCameraPublisher.h"
#include "ProfileManager.h"
#include "ShareSheet.h"
#include "SoundOutput.h"
#include "Toast.h"
#include "UrlOpener.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>

// What Main takes from outside, for one test device: recording doubles for
// the platform, a network access manager of its own, and the profile with
// an in-memory credential store in a fresh data directory.
struct TestServices {
    QTemporaryDir dir;
    QNetworkAccessManager network;
    MemoryCredentialStore credentials;
    ProfileManager profiles{dir.path(), &credentials};
    FixedDeviceId deviceId;
    RecordingKeepAwake keepAwake;
    RecordingToast toast;
    RecordingUrlOpener opener;
    ScriptedCameraPermission cameraPermission;
    ScriptedImagePicker imagePicker;
    ScriptedFaceDetector faceDetector;
    RecordingSoundOutput sounds;
    RecordingShareSheet shareSheet;
    RecordingAdService ads;
    ScriptedLocationPermission locationPermission;
    ScriptedGpsService gps;
    // The recording publisher of every home screen made, oldest first.
    QList<QPointer<RecordingCameraPublisher>> publishers;
    // The desktop publisher with its test pattern instead, for a broadcast
    // that really goes out.
    bool testPatternCamera = false;

    explicit TestServices(const QString& id)
        : deviceId(id) {}

    // The app's defaults in English, on the data directory above, with the
    // configuration from `configHost`.
    AppSettings settings(const QUrl& configHost) const {
        AppSettings s = AppSettings::defaults();
        s.configHost = configHost.toString();
        // The dev stack's web host draws the map tiles too.
        s.tileServer = configHost.toString() + QStringLiteral("tiles/{z}/{x}/{y}.png");
        s.dataDir = dir.path();
        s.lang = "en";
        return s;
    }

    // `otherToast` and `otherShareSheet`, when given, take the place of the
    // recording ones.
    Main::Services services(Toast* otherToast = nullptr, ShareSheet* otherShareSheet = nullptr) {
        return {.network = &network,
                .profiles = &profiles,
                .deviceId = &deviceId,
                .keepAwake = &keepAwake,
                .toast = otherToast ? otherToast : &toast,
                .sounds = &sounds,
                .urlOpener = &opener,
                .cameraPermission = &cameraPermission,
                .imagePicker = &imagePicker,
                .faceDetector = &faceDetector,
                .shareSheet = otherShareSheet ? otherShareSheet : &shareSheet,
                .ads = &ads,
                .locationPermission = &locationPermission,
                .gps = &gps,
                .makeCameraPublisher = [this]() -> std::unique_ptr<CameraPublisher> {
                    if (testPatternCamera) {
                        return std::make_unique<ModuleCameraPublisher>(
                            QStringLiteral("test-pattern"));
                    }
                    auto publisher = std::make_unique<RecordingCameraPublisher>();
                    publishers.append(publisher.get());
                    return publisher;
                }};
    }
};
