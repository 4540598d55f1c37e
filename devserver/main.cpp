/*
 * Runs the server stack as a console process until a signal or a failure ends the event loop. The
 * ready line goes to stdout, and the exit code tells how the run ended: 0 after SIGTERM or SIGINT,
 * 1 after a failure.
 */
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
    // A value here means the run ends before any server is created.
    if (const std::optional<int> exit = options.parse(app.arguments())) {
        return *exit;
    }

    UnixSignalWatcher signalWatcher({SIGTERM, SIGINT});
    ServerStack stack(options);
    QObject::connect(&signalWatcher, &UnixSignalWatcher::received, &app, [&app](int number) {
        qInfo("stopping on signal %d", number);
        app.quit();
    });
    QObject::connect(&stack, &ServerStack::ready, [](const StackAddresses& addresses) {
        std::puts(qPrintable(addresses.readyLine()));
        // Output to a pipe is buffered, so without the flush a waiting reader might not see the
        // line.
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
