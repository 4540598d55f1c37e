/*
 * Builds the settings of one run in two passes. defaults() fills them from the build's constants
 * and this machine, then fromCommandLine() overwrites the fields named in its table, from the
 * environment or the command line. One table drives the declaration of the options, their help
 * text and the copying of values, so the three stay in step. The caller passes in settings that
 * are already filled, because a field without an override is left as it was.
 */
#include "AppSettings.h"

#include "BuildSettings.h"
#include "CommandLine.h"

#include <QLocale>
#include <QStandardPaths>

#include <array>

AppSettings AppSettings::defaults() {
    AppSettings s;
    s.configHost = QString::fromUtf8(BuildSettings::configHost);
    s.sentinel = QString::fromUtf8(BuildSettings::sentinel);
    s.dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QStringList preferred = QLocale::system().uiLanguages();
    // The system lists its languages by preference, so the first one counts; an empty list gives
    // an empty language.
    s.lang = preferred.isEmpty() ? QString() : preferred.first();
    s.guestPicUrl = QString::fromUtf8(BuildSettings::guestPicUrl);
    s.storePage = QString::fromUtf8(BuildSettings::storePage);
    s.shareLink = QString::fromUtf8(BuildSettings::shareLink);
    s.tileServer = QString::fromUtf8(BuildSettings::tileServer);
    s.tileAttribution = QString::fromUtf8(BuildSettings::tileAttribution);
    s.website = QString::fromUtf8(BuildSettings::website);
    s.contactEmail = QString::fromUtf8(BuildSettings::contactEmail);
    s.adAppId = QString::fromUtf8(BuildSettings::adAppId);
    s.adBannerId = QString::fromUtf8(BuildSettings::adBannerId);
    s.adInterstitialId = QString::fromUtf8(BuildSettings::adInterstitialId);
    s.adServer = QString::fromUtf8(BuildSettings::adServer);
    // Must be one of the two words accepted at the end of fromCommandLine(), or a run without
    // options would be refused.
    s.ads = QStringLiteral("on");
    return s;
}

std::optional<int> AppSettings::fromCommandLine(const QStringList& arguments,
                                                AppSettings& settings) {
    // One row for each setting that can be overridden. The pointer to member lets a single loop
    // write to different fields; fields without a row, such as storePage or adAppId, keep the
    // build's value.
    struct Setting {
        const char* option;
        const char* environment;
        const char* valueName;
        const char* description;
        QString AppSettings::*field;
    };
    // The size is written out: a new row needs a higher number, and a number higher than the rows
    // would leave a last row of null pointers.
    const std::array<Setting, 10> table = {{
        {"config-host", "BRIZZOLAN_CONFIG_HOST", "URL", "configuration host, with trailing slash",
         &AppSettings::configHost},
        {"sentinel", "BRIZZOLAN_SENTINEL", "TEXT", "expected body of the host's check.txt",
         &AppSettings::sentinel},
        {"data-dir", "BRIZZOLAN_DATA_DIR", "DIR", "private storage directory (holds the profile)",
         &AppSettings::dataDir},
        {"screenshot-dir", "BRIZZOLAN_SCREENSHOT_DIR", "DIR",
         "write a PNG of the window after every screen or pop-up change",
         &AppSettings::screenshotDir},
        {"lang", "BRIZZOLAN_LANG", "CODE", "stands in for the device's first preferred language",
         &AppSettings::lang},
        {"camera", "BRIZZOLAN_CAMERA", "SOURCE",
         "what the own camera publishes: test-pattern, or the machine's camera when empty",
         &AppSettings::camera},
        {"ads", "BRIZZOLAN_ADS", "MODE",
         "on shows adverts; off runs as a device without an advertising service",
         &AppSettings::ads},
        {"ad-server", "BRIZZOLAN_AD_SERVER", "URL", "house advert server, with trailing slash",
         &AppSettings::adServer},
        {"tile-server", "BRIZZOLAN_TILE_SERVER", "URL",
         "map tiles, as a URL template with {z}, {x} and {y}", &AppSettings::tileServer},
        {"nmea", "BRIZZOLAN_NMEA", "FILE",
         "replay this NMEA track as the position receiver (for machines without one)",
         &AppSettings::nmeaFile},
    }};

    CommandLine line(QStringLiteral("brizzolan"), QStringLiteral("Brizzolan live video chat"));
    // Filled in table order, since the loop after parsing pairs options[i] with table[i].
    QList<QCommandLineOption> options;
    for (const Setting& s : table) {
        options.append(QCommandLineOption(
            QString::fromLatin1(s.option),
            QStringLiteral("%1 (env %2)")
                .arg(QString::fromLatin1(s.description), QString::fromLatin1(s.environment)),
            QString::fromLatin1(s.valueName)));
        line.parser().addOption(options.last());
    }
    // An exit code here ends the run before any setting has been changed.
    if (const std::optional<int> exit = line.parse(arguments)) {
        return exit;
    }
    for (qsizetype i = 0; i < qsizetype(table.size()); ++i) {
        const QByteArray fromEnvironment = qgetenv(table[i].environment);
        // Asks whether the option was given, not whether it has text, so an empty option still
        // beats the environment: with BRIZZOLAN_CAMERA=test-pattern, --camera= leaves camera
        // empty. An empty variable, by contrast, counts as not set and keeps the default.
        if (line.parser().isSet(options[i])) {
            settings.*table[i].field = line.parser().value(options[i]);
        } else if (!fromEnvironment.isEmpty()) {
            settings.*table[i].field = QString::fromLocal8Bit(fromEnvironment);
        }
    }
    // Checked after merging, so a bad value from BRIZZOLAN_ADS is refused as well, under the
    // option's name. The comparison is case-sensitive: "Off" fails.
    if (settings.ads != QLatin1String("on") && settings.ads != QLatin1String("off")) {
        return line.fail(QStringLiteral("--ads takes on or off, not ") + settings.ads);
    }
    return std::nullopt;
}
