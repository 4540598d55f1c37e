/*
 * Checks on rendered frames how a WholeRepaint changes what Qt Quick's software renderer repaints.
 * main selects the offscreen platform and the software backend, initTestCase turns on the
 * renderer's debug category and installs recordDrawn, and the frames grabbed after that leave
 * their regions in g_drawn. Scene builds the window under test, and drawnAfter ties one change to
 * the region of the frame it caused.
 */
#include "WholeRepaint.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QTest>

#include <memory>

namespace {
// The regions the software renderer draws, from its debug output: it tells
// no one else which parts of the window it painted.
QStringList g_drawn;
QtMessageHandler g_next = nullptr;

// Messages of the renderer's category stop here whether or not they match the pattern; all others
// go on to the handler that was installed before this one.
void recordDrawn(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (qstrcmp(context.category, "qt.scenegraph.softwarecontext.renderer") == 0) {
        static const QRegularExpression render(QStringLiteral("^render (QRegion\\([^)]*\\))"));
        const QRegularExpressionMatch match = render.match(message);
        if (match.hasMatch()) {
            g_drawn.append(match.captured(1));
        }
        return;
    }
    g_next(type, context, message);
}

// A window with a small square that moves under a WholeRepaint.
struct Scene {
    // Members are destroyed in reverse order: the item first, then the window, and the engine
    // last, so it outlives the objects created from it.
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* square = nullptr;
    WholeRepaint repaint;

    Scene() {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\n"
                          "Window { width: 200; height: 200; visible: true; color: \"white\"\n"
                          "  Rectangle { x: 40; y: 50; width: 10; height: 10; color: \"red\" } }",
                          QUrl());
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!window) {
            qWarning().noquote() << component.errorString();
            return;
        }
        square = window->contentItem()->childItems().value(0);
        repaint.setParentItem(window->contentItem());
        repaint.setPosition({20, 30});
        repaint.setSize({150, 120});
    }

    // The region of the next frame, after `change`.
    QString drawnAfter(const std::function<void()>& change) {
        // The first grab paints whatever is still pending, so after the clear the second one
        // reports what the change made dirty. If no region was recorded, value(0) yields an empty
        // string.
        window->grabWindow();
        g_drawn.clear();
        change();
        window->grabWindow();
        return g_drawn.value(0);
    }
};
} // namespace

// The software scene graph draws the whole area of a WholeRepaint that was
// told to, as one rectangle, and nothing of its own.
class TestWholeRepaint : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QLoggingCategory::setFilterRules(
            QStringLiteral("qt.scenegraph.softwarecontext.renderer.debug=true"));
        g_next = qInstallMessageHandler(recordDrawn);
    }

    void cleanupTestCase() { qInstallMessageHandler(g_next); }

    void aTouchedAreaIsDrawnWhole() {
        Scene scene;
        QVERIFY(scene.window);
        QVERIFY(QTest::qWaitForWindowExposed(scene.window.get()));
        QCOMPARE(scene.window->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
        // The square moves from x 40 to 60, inside the item's area of 20 to 170 across and 30 to
        // 150 down. Without update() that must not bring the whole area into the frame.
        const QString moved = scene.drawnAfter([&] { scene.square->setX(60); });
        QVERIFY2(!moved.isEmpty(), "the renderer reported no frame");
        QVERIFY2(!moved.contains(QStringLiteral("20,30 150x120")), qPrintable(moved));
        const QString touched = scene.drawnAfter([&] {
            scene.square->setX(80);
            scene.repaint.update();
        });
        QCOMPARE(touched, QStringLiteral("QRegion(20,30 150x120)"));
    }

    void itDrawsNothingOfItsOwn() {
        Scene scene;
        QVERIFY(scene.window);
        QVERIFY(QTest::qWaitForWindowExposed(scene.window.get()));
        // Without a parent item the WholeRepaint is out of the scene, which gives the reference
        // image for the comparison below.
        scene.repaint.setParentItem(nullptr);
        const QImage without = scene.window->grabWindow();
        scene.repaint.setParentItem(scene.window->contentItem());
        scene.repaint.update();
        QCOMPARE(scene.window->grabWindow(), without);
    }
};

int main(int argc, char* argv[]) {
    // The platform is read when the application object is constructed, and the graphics API has to
    // be chosen before the first window exists, so both come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    TestWholeRepaint test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_whole_repaint.moc"
