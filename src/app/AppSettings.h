#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What a run of the app is pointed at: the build's settings, overridden by
// an environment variable, overridden in turn by a command-line option.
struct AppSettings {
    QString configHost;
    QString sentinel;
    QString dataDir;
    QString screenshotDir;
    QString lang;   // stands in for the device's first preferred language
    QString camera; // "test-pattern" publishes the test pattern even where a camera exists
    QString guestPicUrl;
    QString storePage;
    QString shareLink;
    QString tileServer;      // tile URL template with {z}, {x} and {y}
    QString tileAttribution; // the credit line the tile server asks for
    QString nmeaFile;        // a recorded NMEA track that stands in for the receiver
    QString website;
    QString contactEmail;
    QString adAppId;
    QString adBannerId;
    QString adInterstitialId;
    QString adServer; // where the desktop's house adverts come from
    QString ads;      // "off" runs as a device without an advertising service

    // The build's values, with the data directory and language of this machine.
    static AppSettings defaults();
    // Reads options and their environment twins. Nothing when the app
    // starts; otherwise its exit code, with the help or the error printed.
    static std::optional<int> fromCommandLine(const QStringList& arguments, AppSettings& settings);
};
