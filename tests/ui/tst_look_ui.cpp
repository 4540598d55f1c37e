#include "Alerts.h"
#include "AppRig.h"
#include "QmlMessagesFail.h"
#include "RoundedImageProvider.h"
#include "RoundedRect.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// The tinted picture's pixel as drawn over black.
QRgb overBlack(QRgb premultiplied) {
    return qRgb(qRed(premultiplied), qGreen(premultiplied), qBlue(premultiplied));
}

bool near(QRgb a, QRgb b) {
    return qAbs(qRed(a) - qRed(b)) <= 1 && qAbs(qGreen(a) - qGreen(b)) <= 1 &&
           qAbs(qBlue(a) - qBlue(b)) <= 1;
}

// The real app against a configuration host that is down, with the
// desktop notice, so that its views are up behind the network error.
AppRig::Setup downWithNotice(Toast* toast) {
    return {.configHost = refusingHost(), .deviceId = "look-device", .toast = toast};
}
} // namespace

class TestLookUi : public QObject {
    Q_OBJECT

private slots:
    // Stretched to any size, the box keeps the picture's corners pixel for
    // pixel; only the centre row and column stretch.
    void roundedBoxKeepsItsCorners_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(300, 80);
        QTest::newRow("tall") << QSize(60, 200);
    }

    void roundedBoxKeepsItsCorners() {
        QFETCH(QSize, size);
        const quint32 color = 0x089535;
        QmlMessagesFail guard;
        QQmlEngine engine;
        engine.addImportPath("qrc:/qt/qml");
        RoundedImageProvider::install(&engine);
        QQmlComponent component(&engine);
        component.setData(QString("import QtQuick\nimport Brizzolan\n"
                                  "Window { width: %1; height: %2; visible: true; color: 'black'\n"
                                  "  RoundedBackground { x: 20; y: 20; width: %3; height: %4;"
                                  " color: '#089535' } }")
                              .arg(size.width() + 40)
                              .arg(size.height() + 40)
                              .arg(size.width())
                              .arg(size.height())
                              .toUtf8(),
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QImage shot = window->grabWindow().convertToFormat(QImage::Format_RGB32);
        const QImage picture = RoundedRect::createRoundedRect(color);

        const int right = 20 + size.width() - 25;
        const int bottom = 20 + size.height() - 25;
        for (int y = 0; y < 25; ++y) {
            for (int x = 0; x < 25; ++x) {
                const struct {
                    QPoint drawn, source;
                } corners[] = {{{20 + x, 20 + y}, {x, y}},
                               {{right + x, 20 + y}, {26 + x, y}},
                               {{20 + x, bottom + y}, {x, 26 + y}},
                               {{right + x, bottom + y}, {26 + x, 26 + y}}};
                for (const auto& corner : corners) {
                    const QRgb drawn = shot.pixel(corner.drawn);
                    const QRgb expected = overBlack(picture.pixel(corner.source));
                    QVERIFY2(near(drawn, expected), qPrintable(QString("at %1,%2: %3 instead of %4")
                                                                   .arg(corner.drawn.x())
                                                                   .arg(corner.drawn.y())
                                                                   .arg(drawn, 8, 16)
                                                                   .arg(expected, 8, 16)));
                }
            }
        }
        QCOMPARE(shot.pixel(20 + size.width() / 2, 20 + size.height() / 2), qRgb(0x08, 0x95, 0x35));
        // Just outside the box nothing is drawn.
        QCOMPARE(shot.pixel(19, 20 + size.height() / 2), qRgb(0, 0, 0));
        QCOMPARE(shot.pixel(20 + size.width(), 20 + size.height() / 2), qRgb(0, 0, 0));
    }

    void alertReportsTheChosenButtonThenShowsTheNext() {
        InAppToast toast;
        AppRig app(downWithNotice(&toast));
        QVERIFY(app.start());
        QTRY_VERIFY_WITH_TIMEOUT(app.visible("text", "Try Again"), 15000);

        Alerts* alerts = app.main->alerts();
        QSignalSpy answered(alerts, &Alerts::answered);
        QStringList calls;
        alerts->showAlert("A password will be sent to a@b.c",
                          {{"Cancel", "NO"}, {"Register", "YES"}},
                          [&](const QString& data) { calls.append(data); });
        alerts->showAlert("Second", {{"OK", {}}});
        QTRY_VERIFY(app.visible("text", "Register"));
        QVERIFY(app.visible("text", "A password will be sent to a@b.c"));
        QVERIFY(app.visible("text", "Cancel"));
        QVERIFY(!app.visible("text", "Second"));

        app.click(app.visible("text", "Register"));
        QCOMPARE(calls, QStringList{"YES"});
        QCOMPARE(answered.size(), 1);
        QCOMPARE(answered.first().at(0).toString(), QString("YES"));
        QTRY_VERIFY(app.visible("text", "Second"));
        QVERIFY(!app.visible("text", "Register"));

        // Without data the label is the answer.
        app.click(app.visible("text", "OK"));
        QCOMPARE(answered.size(), 2);
        QCOMPARE(answered.last().at(0).toString(), QString("OK"));
        QTRY_VERIFY(!app.visible("text", "OK"));
        QVERIFY(!alerts->isShowing());
        QVERIFY(app.visible("text", "Try Again"));
    }

    void toastShowsItsMessageOverThePanelThenGoes() {
        InAppToast toast;
        AppRig app(downWithNotice(&toast));
        QVERIFY(app.start());
        QTRY_VERIFY_WITH_TIMEOUT(app.visible("text", "Try Again"), 15000);

        toast.show("Settings saved");
        QTRY_VERIFY(app.visible("text", "Settings saved"));
        QQuickItem* notice = app.visible("text", "Settings saved");
        const QPointF at = notice->mapToScene(QPointF(0, notice->height()));
        QVERIFY(at.y() > app.window()->height() * 0.75);
        QTRY_VERIFY_WITH_TIMEOUT(!app.visible("text", "Settings saved"), 10000);
    }
};

QTEST_MAIN(TestLookUi)
#include "tst_look_ui.moc"
