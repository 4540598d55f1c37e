/*
 * Runs the publishing and the watching side of the benchmark, each as an event loop that occupies
 * its process. The publisher sends the test pattern, and its status texts go to stderr. The
 * watcher plays that stream through the app's own player into a real window and prints latencies
 * to stdout, while its errors go to stderr and stay out of the figures.
 */
#include "Roles.h"

#include "BroadcastPlayer.h"
#include "DesktopCameraPublisher.h"
#include "Main.h"
#include "Moderation.h"
#include "TestPattern.h"
#include "support/TestServices.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QVideoSink>

#include <cstdio>

int runPublisher(const QString& streamURL, const QString& name) {
    DesktopCameraPublisher publisher(DesktopCameraPublisher::testPatternChoice);
    QObject::connect(&publisher, &CameraPublisher::status, [](const QString& text) {
        std::fprintf(stderr, "publisher: %s\n", qPrintable(text));
    });
    publisher.setParameters({});
    publisher.start(streamURL, name, QRect());
    return QGuiApplication::exec();
}

int runWatcher(const QString& streamURL, const QString& name) {
    TestServices services(QStringLiteral("bench-viewer"));
    Main main(services.settings(QUrl()), services.services());
    main.myNCObject.UserName = QStringLiteral("viewer");
    main.streamURL = streamURL;
    Moderation moderation(&main, {});
    BroadcastPlayer player(&main, &moderation);

    QQuickView view;
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nimport QtMultimedia\n"
                      "VideoOutput { width: 640; height: 480 }",
                      QUrl());
    // Null when the QML does not compile or its root is no item; the process then ends with 1.
    auto* output = qobject_cast<QQuickItem*>(component.create());
    if (!output) {
        std::fprintf(stderr, "watcher: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    view.setContent(QUrl(), &component, output);
    view.resize(640, 480);
    view.show();

    // Connected before the player gets the sink, so the first picture is measured too.
    auto* sink = output->property("videoSink").value<QVideoSink*>();
    QObject::connect(sink, &QVideoSink::videoFrameChanged, [](const QVideoFrame& frame) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (const auto captured = media::TestPattern::readCaptureTime(frame)) {
            std::printf("LAT %lld %lld\n", now, now - *captured);
            // Output to a pipe is buffered in blocks; without the flush, lines would reach their
            // reader late and in bunches.
            std::fflush(stdout);
        }
    });
    player.setVideoSink(sink);
    // A hand-made user row, marked as streaming, stands in for a click in the user list.
    UserRow user;
    user.label = name;
    user.gender = QStringLiteral("female");
    user.streaming = true;
    player.onUserClick(user);
    return QGuiApplication::exec();
}
