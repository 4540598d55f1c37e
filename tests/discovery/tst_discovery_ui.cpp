#include "AppRig.h"
#include "DevStack.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {
Profile agreed() {
    return {.agreement = true};
}

// Waits for the screens' fade to end: the stack takes no taps meanwhile.
bool screensSettled(const AppRig& app) {
    return QTest::qWaitFor([&] {
        return app.visible([](QQuickItem* item) {
            return item->inherits("QQuickStackView") && !item->property("busy").toBool();
        });
    });
}

// In the lobby as a guest, the way the login screen leaves it, then on to
// one of the discovery screens through its navigation event.
bool enterScreen(AppRig& app, const char* event, const QString& screen) {
    app.main->myNCObject.UserName = QStringLiteral("Maria");
    app.main->myNCObject.myGender = QStringLiteral("female");
    if (!app.main->myNavigator->dispatch("goHomeScreen") ||
        !QTest::qWaitFor([&] { return app.visible("objectName", "roomTitle"); }, 10000) ||
        !screensSettled(app) || !app.main->myNavigator->dispatch(event)) {
        return false;
    }
    return QTest::qWaitFor([&] { return app.visible("objectName", screen); }, 10000) &&
           screensSettled(app);
}

// A shown pin, found as a screen reader finds it: a button by its name.
QQuickItem* pinNamed(const AppRig& app, const QString& name) {
    return app.visible([&](QQuickItem* item) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(item);
        return item->inherits("MapMarker") && node && node->role() == QAccessible::Button &&
               node->text(QAccessible::Name) == name;
    });
}

int rowsShown(const AppRig& app, const char* list) {
    QQuickItem* view = app.visible("objectName", list);
    return view ? view->property("count").toInt() : -1;
}
} // namespace

class TestDiscoveryUi : public QObject {
    Q_OBJECT

private slots:
    // The girls' list from the dev host's accounts, a picture opened and
    // closed, then the boys' list by the gender switch.
    void topUsersOfBothGendersWithPictures() {
        DevStack stack({"--no-media", "--bots", "6"});
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        AppRig app({.configHost = stack.webUrl(), .deviceId = "ui-likes", .profile = agreed()});
        QVERIFY(app.startToLogin());
        QVERIFY(enterScreen(app, "goLikes", "LikesScreen"));
        QCOMPARE(app.visible("objectName", "screenTitle")->property("text").toString(),
                 QStringLiteral("TOP 100"));
        QTRY_COMPARE(rowsShown(app, "topUsersList"), 2);
        QTRY_VERIFY(!app.visible("objectName", "topUsersSpinner"));
        app.screenshot("likes-girls");

        QVERIFY(app.clickWhenShown("text", "@Giulia"));
        QTRY_VERIFY(app.visible("objectName", "closePicture"));
        QVERIFY(app.visible("objectName", "watermark"));
        app.screenshot("likes-picture");
        app.click(app.visible("objectName", "closePicture"));
        QTRY_VERIFY(!app.visible("objectName", "popupPicture"));

        QVERIFY(app.clickWhenShown("objectName", "genderSwitch"));
        QTRY_VERIFY(app.visible("text", "@Kenji"));
        QCOMPARE(rowsShown(app, "topUsersList"), 2);
        QTRY_VERIFY(!app.visible("objectName", "topUsersSpinner"));
        app.screenshot("likes-boys");
    }

    // The world's tiles from the dev host, the bots' pins, the glide to the
    // receiver's position, and a pin's picture on a tap.
    void mapWithPinsGlidesToThePosition() {
        DevStack stack({"--no-media", "--bots", "6"});
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        AppRig app({.configHost = stack.webUrl(), .deviceId = "ui-map", .profile = agreed()});
        QVERIFY(app.startToLogin());
        QVERIFY(enterScreen(app, "goMap", "UserMap"));
        QTRY_VERIFY(app.visible("objectName", "userMapView"));
        QTRY_COMPARE(app.locationPermission.requests, 1);
        app.locationPermission.answer(LocationPermission::granted);
        QTRY_VERIFY(pinNamed(app, "@Lukas"));
        QVERIFY(pinNamed(app, "@Kenji"));
        QTRY_VERIFY(!app.visible("objectName", "mapSpinner"));
        QQuickItem* map = app.visible("objectName", "userMapView");
        // Tiles arrive and the view settles on the whole world's middle.
        QTRY_VERIFY_WITH_TIMEOUT(map->property("loadedTiles").toInt() > 0, 10000);
        app.screenshot("map-world");

        app.gps.answer(QPointF(16.3738, 48.2082));
        QTRY_VERIFY(!map->property("gliding").toBool());
        QVERIFY(std::abs(map->property("centerLatitude").toDouble() - 48.2082) < 0.01);
        QVERIFY(std::abs(map->property("centerLongitude").toDouble() - 16.3738) < 0.01);
        QTRY_VERIFY_WITH_TIMEOUT(map->property("loadingTiles").toInt() == 0, 10000);
        app.screenshot("map-position");

        QQuickItem* lukas = pinNamed(app, "@Lukas");
        QVERIFY(lukas);
        app.click(lukas);
        QTRY_VERIFY(app.visible("objectName", "closePicture"));
        app.screenshot("map-picture");
    }
};

QTEST_MAIN(TestDiscoveryUi)
#include "tst_discovery_ui.moc"
