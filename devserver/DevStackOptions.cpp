/*
 * Declares the command line's options, parses the arguments and copies the checked values into the
 * struct's fields. Checks run in sequence and the first failure returns the exit code from
 * line.fail, so fields handled before it are already changed and the struct should be used only
 * when parse returns nothing. Repeatable options are appended to their lists, which means one
 * struct is meant for one parse. Allowed keys and country codes come from the classes that own
 * them, so help and error texts follow those tables.
 */
#include "DevStackOptions.h"

#include "BuildSettings.h"
#include "ChatConfig.h"
#include "CountryEndpoint.h"

#include "CommandLine.h"

namespace {
bool parsePort(const QString& text, quint16& port) {
    bool ok = false;
    const uint value = text.toUInt(&ok);
    // toUInt refuses "-1", "80a" and empty text. The range test has to come before the cast, which
    // would turn 65536 into 0, and that means any free port.
    if (!ok || value > 65535)
        return false;
    port = quint16(value);
    return true;
}
} // namespace

std::optional<int> DevStackOptions::parse(const QStringList& arguments) {
    CommandLine line(
        "brizzolan-devstack",
        "Starts the development servers on 127.0.0.1 and prints one line when all listen:\n"
        "READY web=http://127.0.0.1:PORT/ media=rtmp://127.0.0.1:PORT/live "
        "rtmp=rtmp://127.0.0.1:PORT/\n"
        "(\"none\" in place of a server that is not running). SIGTERM or SIGINT stops it.");
    QCommandLineParser& parser = line.parser();
    // The defaults given to the parser overwrite the struct's own initial values, so the two have
    // to be changed together.
    const QCommandLineOption webPortOption("web-port", "Web host port (0: any free port).", "N",
                                           "0");
    const QCommandLineOption mediaPortOption("media-port", "Media server port (0: any free port).",
                                             "N", "0");
    const QCommandLineOption rtmpPortOption("rtmp-port",
                                            "Messaging server port (0: any free port).", "N", "0");
    const QCommandLineOption dataDirOption(
        "data-dir", "Folder for the database, outbox and uploads (default: a temporary folder).",
        "DIR");
    const QCommandLineOption sentinelOption("sentinel", "Body of check.txt.", "TEXT",
                                            QString::fromUtf8(BuildSettings::sentinel));
    const QCommandLineOption noMediaOption("no-media", "Do not start the media server.");
    const QCommandLineOption overrideOption(
        "config-override", "Serve VALUE for KEY in chat02.xml (repeatable).", "KEY=VALUE");
    const QCommandLineOption seedOption(
        "seed-account",
        "Create or overwrite an account, EMAIL:PASSWORD:NAME:GENDER[:FLAGS] with FLAGS a comma "
        "list of safecam, shieldcam, banned, likes=N, pic=URL (repeatable).",
        "ACCOUNT");
    // Collected once for both the help text and the error message of --country.
    QStringList codes;
    for (const auto& country : CountryEndpoint::table())
        codes << QString::fromLatin1(country.code);
    const QCommandLineOption countryOption(
        "country",
        "country.php answers this country whatever the request says; one of " +
            codes.join(QLatin1String(", ")) + ".",
        "CODE");
    const QCommandLineOption countryNameOption(
        "country-name", "country.php answers TEXT as the name, e.g. an over-long one.", "TEXT");
    const QCommandLineOption banOption(
        "ban-device", "The messaging server rejects this device id (repeatable).", "ID");
    const QCommandLineOption busyOption(
        "busy-users", "Extra users counted in the messaging server's room \"party\".", "N", "0");
    const QCommandLineOption botsOption("bots", "Simulated users placed in the seeded rooms.", "N",
                                        "0");
    const QCommandLineOption botChatOption(
        "bot-chat-seconds", "Seconds between a bot's chat lines in its room, on average.", "S",
        "30");
    const QCommandLineOption requestTimeoutOption(
        "request-timeout",
        "Seconds the web host waits for a whole request, counted from the connection or the "
        "previous request, before closing the connection.",
        "S", "30");
    const QCommandLineOption pictureBytesOption(
        "picture-megabytes",
        "MiB of accepted pictures the web host keeps; past it the oldest that no account shows "
        "go first.",
        "N", "256");
    // An option missing from this list is unknown to the parser, so a new one has to be added here
    // as well as declared.
    parser.addOptions({webPortOption, mediaPortOption, rtmpPortOption, dataDirOption,
                       sentinelOption, noMediaOption, overrideOption, seedOption, countryOption,
                       countryNameOption, banOption, busyOption, botsOption, botChatOption,
                       requestTimeoutOption, pictureBytesOption});

    // A value means that the run ends here. The parser's values can be read only after this call.
    if (const std::optional<int> exit = line.parse(arguments))
        return exit;
    if (!parser.positionalArguments().isEmpty())
        return line.fail(QStringLiteral("unexpected argument '%1'")
                             .arg(parser.positionalArguments().constFirst()));

    // Each row pairs an option with the field it fills, so one loop gives every port the same
    // check and message.
    const QPair<const QCommandLineOption*, quint16*> ports[] = {
        {&webPortOption, &webPort}, {&mediaPortOption, &mediaPort}, {&rtmpPortOption, &rtmpPort}};
    for (const auto& [option, port] : ports) {
        if (!parsePort(parser.value(*option), *port))
            return line.fail(QStringLiteral("--%1 needs a port number from 0 to 65535")
                                 .arg(option->names().constFirst()));
    }

    dataDir = parser.value(dataDirOption);
    sentinel = parser.value(sentinelOption);
    media = !parser.isSet(noMediaOption);

    bannedDevices = parser.values(banOption);
    // The maximum comes before the minimum in each row. Counts of users may be 0, but times and
    // the picture limit start at 1: "--bots 0" is accepted and "--bot-chat-seconds 0" is refused.
    const struct {
        const QCommandLineOption* option;
        int* count;
        int max;
        int min;
    } counts[] = {{&busyOption, &busyUsers, 100000, 0},
                  {&botsOption, &bots, 500, 0},
                  {&botChatOption, &botChatSeconds, 3600, 1},
                  {&requestTimeoutOption, &requestTimeoutSeconds, 3600, 1},
                  {&pictureBytesOption, &pictureMegabytes, 65536, 1}};
    for (const auto& [option, count, max, min] : counts) {
        bool ok = false;
        *count = parser.value(*option).toInt(&ok);
        // toInt gives 0 on failure, so without the ok test "--bots abc" would pass as 0.
        if (!ok || *count < min || *count > max)
            return line.fail(QStringLiteral("--%1 needs a number from %2 to %3")
                                 .arg(option->names().constFirst())
                                 .arg(min)
                                 .arg(max));
    }

    for (const QString& item : parser.values(overrideOption)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        const QString key = item.left(eq);
        // Without an "=", eq is -1 and left returns the whole text, so a bare "regPHP" would pass
        // as a known key but for the first test.
        if (eq < 0 || !ChatConfig::isKey(key))
            return line.fail(QStringLiteral("--config-override needs KEY=VALUE with KEY one of: %1")
                                 .arg(ChatConfig::keys().join(QLatin1String(", "))));
        // An empty value is accepted, and a repeated key is kept twice, in the order given.
        configOverrides.append({key, item.mid(eq + 1)});
    }

    for (const QString& item : parser.values(seedOption)) {
        QString error;
        // The error text is used only when no seed comes back; one bad account stops the whole
        // start.
        const auto seed = AccountSeed::parse(item, &error);
        if (!seed)
            return line.fail("--seed-account " + error);
        seedAccounts.append(*seed);
    }

    country = parser.value(countryOption);
    // Empty means that no country is fixed. The check ignores case, so "IT" passes and is stored
    // as typed; the CountryEndpoint constructor relies on the code being known.
    if (!country.isEmpty() && !CountryEndpoint::byCode(country))
        return line.fail(
            QStringLiteral("--country needs one of: %1").arg(codes.join(QLatin1String(", "))));
    // isSet rather than a test for empty text, so that an explicitly empty name still replaces the
    // table's.
    if (parser.isSet(countryNameOption))
        countryName = parser.value(countryNameOption);
    return std::nullopt;
}
