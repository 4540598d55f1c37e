// The start-up benchmark's anchor: a minimal Qt Quick Controls window with
// one button, in the app's window size and style, up to its first frame.

#include "FirstFrame.h"

#include <QQmlApplicationEngine>
#include <QQuickStyle>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nimport QtQuick.Controls\n"
                    "ApplicationWindow { width: 540; height: 960; visible: true\n"
                    "  Button { anchors.centerIn: parent; text: \"Sign in\" } }");
    auto* window = engine.rootObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window) {
        return 1;
    }
    bench::reportNextFrame(window);
    return app.exec();
}
