// rtmpcat: connect to an RTMP application, print what the server says as
// JSON lines, send the calls read from standard input, and optionally play
// or publish a stream. Exit status: 0 after a normal end, 1 when the
// connection or stream fails, 2 for a bad command line.
#include "AmfJson.h"
#include "CommandLine.h"
#include "FlvFile.h"
#include "Session.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// SIGINT and SIGTERM end the run in order (final counts, a clean close)
// through a pipe, since little is safe inside a signal handler.
int signalPipe[2] = {-1, -1};
// write() is async-signal-safe, so it may be called here, where most of Qt and stdio may not. One
// byte is enough to wake the event loop, which does the actual stopping. The signal number is
// ignored, so SIGINT and SIGTERM end the run alike.
void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("rtmpcat");
    // Library diagnostics go to stderr; keep stdout JSON only.
    qSetMessagePattern("rtmpcat: %{if-category}%{category}: %{endif}%{message}");

    CommandLine line(
        "rtmpcat",
        "Connects to an RTMP application and prints status codes, server calls and shared\n"
        "object changes as JSON lines on stdout. Each stdin line\n"
        "  {\"call\":\"name\",\"args\":[...]}      (add \"result\":true to print the answer)\n"
        "is sent as a remote call. Exit status: 0 normal end, 1 failure, 2 bad usage.");
    QCommandLineParser& parser = line.parser();
    parser.addPositionalArgument("url", "rtmp://host[:port]/app[/instance]");
    const QCommandLineOption connectArgs(
        "connect-args", "Connect arguments as a JSON array, e.g. '[{\"UserName\":\"x\"}]'.",
        "json");
    const QCommandLineOption sharedObject("so", "Use the remote shared object (repeatable).",
                                          "name");
    const QCommandLineOption persistent("persistent", "Use the shared objects as persistent.");
    const QCommandLineOption play("play", "Play the stream and print message counts.", "name");
    const QCommandLineOption publish("publish", "Publish --file under this stream name.", "name");
    const QCommandLineOption file("file", "FLV file to publish.", "path");
    const QCommandLineOption exitOnEof("exit-on-eof", "Close and exit when stdin ends.");
    parser.addOptions({connectArgs, sharedObject, persistent, play, publish, file, exitOnEof});
    // A value means the run ends here with that exit code, and an empty optional means carry on.
    // Options have to be registered with the parser before this point to be recognised.
    if (const std::optional<int> exit = line.parse(app.arguments())) {
        return *exit;
    }

    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1) {
        return line.fail("expected exactly one URL");
    }
    SessionOptions options;
    options.url = positional.first();
    options.sharedObjects = parser.values(sharedObject);
    options.persistent = parser.isSet(persistent);
    // value() gives an empty string for an option that was not passed, so the checks below treat
    // `--play ""` the same as no --play.
    options.play = parser.value(play);
    options.publish = parser.value(publish);
    options.exitOnEof = parser.isSet(exitOnEof);

    if (parser.isSet(connectArgs)) {
        QJsonParseError error;
        // The parser works on UTF-8 bytes, so the offset in the error message counts bytes, not
        // characters, once the text holds non-ASCII letters.
        const QJsonDocument document =
            QJsonDocument::fromJson(parser.value(connectArgs).toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) {
            return line.fail(QString("bad --connect-args: %1 at offset %2")
                                 .arg(error.errorString())
                                 .arg(error.offset));
        }
        // Valid JSON can still be an object, such as {"a":1}. array() would then return an empty
        // array and the arguments would be dropped without a word.
        if (!document.isArray()) {
            return line.fail("bad --connect-args: expected a JSON array");
        }
        for (const auto& value : document.array()) {
            options.connectArguments.append(amfjson::fromJson(value));
        }
    }

    if (!options.play.isEmpty() && !options.publish.isEmpty()) {
        return line.fail("--play and --publish cannot be combined");
    }
    // Both sides are true when neither option is given and false when both are, so they differ
    // exactly when one lacks the other. With --publish live alone it is false != true, which
    // fails.
    if (options.publish.isEmpty() != !parser.isSet(file)) {
        return line.fail("--publish and --file go together");
    }
    // The whole file is read and parsed before the session exists, so a bad file ends the run
    // without a connection attempt.
    if (parser.isSet(file)) {
        QFile input(parser.value(file));
        if (!input.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "rtmpcat: cannot read %s: %s\n", qPrintable(input.fileName()),
                         qPrintable(input.errorString()));
            return 1;
        }
        QString error;
        QStringList warnings;
        const auto tags = flv::parse(input.readAll(), &error, &warnings);
        // Warnings are printed before the result is checked, so they also show when parsing fails.
        for (const QString& warning : std::as_const(warnings)) {
            std::fprintf(stderr, "rtmpcat: %s: %s\n", qPrintable(input.fileName()),
                         qPrintable(warning));
        }
        if (!tags) {
            std::fprintf(stderr, "rtmpcat: cannot publish %s: %s\n", qPrintable(input.fileName()),
                         qPrintable(error));
            return 1;
        }
        options.tags = *tags;
    }

    Session session(std::move(options));
    // The code carried by finished() becomes the return value of exec(), and so the exit status.
    // exit() only affects a running event loop.
    QObject::connect(&session, &Session::finished, &app, &QCoreApplication::exit);

    // The handlers are installed only once the pipe exists, so onSignal() has a valid descriptor
    // to write to. If pipe() fails, the signals keep their previous handling.
    if (::pipe(signalPipe) == 0) {
        ::fcntl(signalPipe[0], F_SETFD, FD_CLOEXEC);
        ::fcntl(signalPipe[1], F_SETFD, FD_CLOEXEC);
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        // Passing the session as context drops this connection when the session is destroyed,
        // which happens before the notifier goes, as that belongs to app.
        QObject::connect(notifier, &QSocketNotifier::activated, &session, [&session, notifier] {
            char byte;
            [[maybe_unused]] const auto read = ::read(signalPipe[0], &byte, 1);
            // Only the first signal counts: with the notifier off, later bytes stay unread in the
            // pipe and stop() is not called again from here.
            notifier->setEnabled(false);
            session.stop();
        });
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }

    session.start();
    return app.exec();
}
