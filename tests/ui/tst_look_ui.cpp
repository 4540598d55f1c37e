#include "Alerts.h"
#include "AppLifecycle.h"
#include "AppSettings.h"
#include "ChatApp.h"
#include "DeviceId.h"
#include "KeepAwake.h"
#include "Main.h"
#include "MemoryCredentialStore.h"
#include "ProfileManager.h"
#include "RoundedImageProvider.h"
#include "RoundedRect.h"
#include "Toast.h"

#include <QNetworkAccessManager>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <memory>

Q_IMPORT_QML_PLUGIN(BrizzolanPlugin)

namespace {
// The tinted picture's pixel as drawn over black.
QRgb overBlack(QRgb premultiplied)
{
    return qRgb(qRed(premultiplied), qGreen(premultiplied), qBlue(premultiplied));
}

bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) <= 1 && qAbs(qGreen(a) - qGreen(b)) <= 1 &&
           qAbs(qBlue(a) - qBlue(b)) <= 1;
}

// The real app against a configuration host that is down, with the
// desktop notice, so that its views are up behind the network error.
struct App {
    QTemporaryDir dir;
    QNetworkAccessManager network;
    MemoryCredentialStore credentials;
    ProfileManager profiles{dir.path(), &credentials};
    FixedDeviceId deviceId{"look-device"};
    RecordingKeepAwake keepAwake;
    InAppToast toast;
    AppLifecycle lifecycle;
    std::unique_ptr<Main> main;
    std::unique_ptr<ChatApp> chatApp;

    App()
    {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        AppSettings settings = AppSettings::defaults();
        settings.configHost = QString("http://127.0.0.1:%1/").arg(closed.serverPort());
        closed.close();
        settings.dataDir = dir.path();
        settings.lang = "en";
        main = std::make_unique<Main>(settings, Main::Services{&network, &profiles, &credentials,
                                                               &deviceId, &keepAwake, &toast});
        chatApp = std::make_unique<ChatApp>(main.get(), &lifecycle);
    }

    QQuickWindow* window() const { return chatApp->window(); }

    QQuickItem* visibleControl(const QString& text) const
    {
        return find(window()->contentItem(), text);
    }

    static QQuickItem* find(QQuickItem* item, const QString& text)
    {
        if (!item->isVisible() || item->opacity() == 0) {
            return nullptr;
        }
        if (item->property("text").toString() == text) {
            return item;
        }
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = find(child, text)) {
                return found;
            }
        }
        return nullptr;
    }

    void click(QQuickItem* item) const
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    }
};
} // namespace

class TestLookUi : public QObject {
    Q_OBJECT

private slots:
    // Stretched to any size, the box keeps the picture's corners pixel for
    // pixel; only the centre row and column stretch.
    void roundedBoxKeepsItsCorners_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(300, 80);
        QTest::newRow("tall") << QSize(60, 200);
    }

    void roundedBoxKeepsItsCorners()
    {
        QFETCH(QSize, size);
        const quint32 color = 0x089535;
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

    void alertReportsTheChosenButtonThenShowsTheNext()
    {
        App app;
        QVERIFY(app.chatApp->start());
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        QTRY_VERIFY_WITH_TIMEOUT(app.visibleControl("Try Again"), 15000);

        Alerts* alerts = app.main->alerts();
        QSignalSpy answered(alerts, &Alerts::answered);
        QStringList calls;
        alerts->showAlert("A password will be sent to a@b.c",
                          {{"Cancel", "NO"}, {"Register", "YES"}},
                          [&](const QString& data) { calls.append(data); });
        alerts->showAlert("Second", {{"OK", {}}});
        QTRY_VERIFY(app.visibleControl("Register"));
        QVERIFY(app.visibleControl("A password will be sent to a@b.c"));
        QVERIFY(app.visibleControl("Cancel"));
        QVERIFY(!app.visibleControl("Second"));

        app.click(app.visibleControl("Register"));
        QCOMPARE(calls, QStringList{"YES"});
        QCOMPARE(answered.size(), 1);
        QCOMPARE(answered.first().at(0).toString(), QString("YES"));
        QTRY_VERIFY(app.visibleControl("Second"));
        QVERIFY(!app.visibleControl("Register"));

        // Without data the label is the answer.
        app.click(app.visibleControl("OK"));
        QCOMPARE(answered.size(), 2);
        QCOMPARE(answered.last().at(0).toString(), QString("OK"));
        QTRY_VERIFY(!app.visibleControl("OK"));
        QVERIFY(!alerts->isShowing());
        QVERIFY(app.visibleControl("Try Again"));
    }

    void toastShowsItsMessageOverThePanelThenGoes()
    {
        App app;
        QVERIFY(app.chatApp->start());
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        QTRY_VERIFY_WITH_TIMEOUT(app.visibleControl("Try Again"), 15000);

        app.toast.show("Settings saved");
        QTRY_VERIFY(app.visibleControl("Settings saved"));
        QQuickItem* notice = app.visibleControl("Settings saved");
        const QPointF at = notice->mapToScene(QPointF(0, notice->height()));
        QVERIFY(at.y() > app.window()->height() * 0.75);
        QTRY_VERIFY_WITH_TIMEOUT(!app.visibleControl("Settings saved"), 10000);
    }
};

QTEST_MAIN(TestLookUi)
#include "tst_look_ui.moc"
