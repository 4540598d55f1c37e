#include "DevStackOptions.h"
#include "ServerStack.h"
#include "UnixSignalWatcher.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    app.setApplicationName("brizzolan-devstack");

    DevStackOptions options;
    const DevStackOptions::Parsed parsed = options.parse(app.arguments());
    if (parsed.outcome == DevStackOptions::Outcome::Help) {
        std::fputs(qPrintable(parsed.message), stdout);
        return 0;
    }
    if (parsed.outcome == DevStackOptions::Outcome::Error) {
        std::fprintf(stderr, "brizzolan-devstack: %s (see --help)\n", qPrintable(parsed.message));
        return 2;
    }

    UnixSignalWatcher signalWatcher({SIGTERM, SIGINT});
    ServerStack stack(options);
    QObject::connect(&signalWatcher, &UnixSignalWatcher::received, &app, [&app](int number) {
        qInfo("stopping on signal %d", number);
        app.quit();
    });
    QObject::connect(&stack, &ServerStack::ready, [](const StackAddresses& addresses) {
        std::puts(qPrintable(addresses.readyLine()));
        std::fflush(stdout);
    });
    QObject::connect(&stack, &ServerStack::failed, &app, [&app](const QString& reason) {
        qCritical().noquote() << "brizzolan-devstack:" << reason;
        app.exit(1);
    });
    // Started from the event loop so that a failure can end it.
    QTimer::singleShot(0, &stack, &ServerStack::start);
    const int code = app.exec();
    stack.stop();
    return code;
}
