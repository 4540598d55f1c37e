/*
 * Drives the app against a local stack, once per language, through login, the home tabs, two
 * pop-ups, an interstitial and three further screens. At each stop look() takes a screenshot and
 * then asks unnamed() and unreachable() for controls that fail; both get their list from
 * controlsOf(), which narrows it to the topmost pop-up. The walk is one long sequence: a step
 * relies on the screen the step before it left behind, and m_lang has to be set before the first
 * look().
 */
#include "AppRig.h"
#include "DevStack.h"
#include "NavigationEvents.h"
#include "SceneItems.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

// Every screen and pop-up of the app in English and in Arabic, at the
// device pixel ratio the run is given (QT_SCALE_FACTOR): a screenshot of
// each for people to look at, the screen readers' tree with a name on
// every control, every control reachable by Tab, and in Arabic the
// mirrored layout.
namespace {
// Only nodes with one of these roles are checked for a name and for Tab; a control with another
// role passes through both checks unnoticed.
const QSet<QAccessible::Role> controlRoles = {
    QAccessible::Button,       QAccessible::CheckBox,       QAccessible::RadioButton,
    QAccessible::EditableText, QAccessible::ComboBox,       QAccessible::Slider,
    QAccessible::SpinBox,      QAccessible::PageTab,        QAccessible::Link,
    QAccessible::ButtonMenu,   QAccessible::ButtonDropDown, QAccessible::MenuItem,
};

QString describe(QAccessibleInterface* control) {
    const QObject* object = control->object();
    return QStringLiteral("%1 %2 role %3 \"%4\"")
        .arg(object ? QString::fromLatin1(object->metaObject()->className()) : QString("?"),
             object ? object->objectName() : QString())
        .arg(int(control->role()))
        .arg(control->text(QAccessible::Name));
}

// The shown, enabled controls of the screen readers' tree.
void collectControls(QAccessibleInterface* node, QList<QAccessibleInterface*>& controls,
                     int depth = 0) {
    // An invisible node hides its whole subtree, whereas a disabled one is only left out itself
    // and its children are still visited. The depth limit ends the recursion should the tree be
    // very deep or lead back into itself.
    if (!node || depth > 64 || node->state().invisible) {
        return;
    }
    if (controlRoles.contains(node->role()) && !node->state().disabled) {
        controls.append(node);
    }
    for (int i = 0; i < node->childCount(); ++i) {
        collectControls(node->child(i), controls, depth + 1);
    }
}

// The topmost pop-up shown, which holds the keyboard; null when none is.
QQuickItem* topPopup(QQuickWindow* window) {
    QQuickItem* top = nullptr;
    for (QQuickItem* item : window->contentItem()->childItems()) {
        if (!item->inherits("QQuickOverlay")) {
            continue;
        }
        for (QQuickItem* child : item->childItems()) {
            // On equal z the later sibling wins, as Qt Quick paints it above the earlier one;
            // hence >= and not >.
            if (child->inherits("QQuickPopupItem") && child->isVisible() &&
                (!top || child->z() >= top->z())) {
                top = child;
            }
        }
    }
    return top;
}

// An item counts as within itself. A null object, or one that is no QQuickItem, gives false.
bool within(QObject* object, QQuickItem* ancestor) {
    for (auto* item = qobject_cast<QQuickItem*>(object); item; item = item->parentItem()) {
        if (item == ancestor) {
            return true;
        }
    }
    return false;
}

// The controls the user can reach now: those of the topmost pop-up while
// one is open, since it holds the keyboard; a screen itself is none.
QList<QAccessibleInterface*> controlsOf(QQuickWindow* window) {
    QList<QAccessibleInterface*> controls;
    collectControls(QAccessible::queryAccessibleInterface(window), controls);
    QQuickItem* popup = topPopup(window);
    // Qt Quick Controls reports a Page with the PageTab role, which is in controlRoles, so pages
    // have to be taken out by class. While a pop-up is open, a control without an object goes too,
    // since within() cannot place it.
    controls.removeIf([popup](QAccessibleInterface* control) {
        return (control->object() && control->object()->inherits("QQuickPage")) ||
               (popup && !within(control->object(), popup));
    });
    return controls;
}

QStringList unnamed(QQuickWindow* window) {
    QStringList found;
    for (QAccessibleInterface* control : controlsOf(window)) {
        // A name made only of spaces counts as missing.
        if (control->text(QAccessible::Name).trimmed().isEmpty()) {
            found.append(describe(control));
        }
    }
    return found;
}

// Tab once round the whole window: controls that never took the focus.
QStringList unreachable(QQuickWindow* window) {
    const QList<QAccessibleInterface*> controls = controlsOf(window);
    QSet<QObject*> focused;
    // The surplus leaves room for focus stops that are not in the list: 10 controls get 34
    // presses, and an empty list still gets 4.
    for (int i = 0; i < 3 * controls.size() + 4; ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        // The focus may sit on an item inside the control, so the whole chain of parents is
        // recorded. A control that merely encloses the focused item therefore counts as reached as
        // well.
        for (QQuickItem* item = window->activeFocusItem(); item; item = item->parentItem()) {
            focused.insert(item);
        }
    }
    QStringList found;
    for (QAccessibleInterface* control : controls) {
        if (!focused.contains(control->object())) {
            found.append(describe(control));
        }
    }
    return found;
}

// Tabs until `item` has the keyboard; false when a round never reaches it.
bool tabTo(QQuickWindow* window, QQuickItem* item) {
    // An item that already has the focus gets no key press; the limit of 64 ends the search when
    // Tab never arrives at it.
    for (int i = 0; i < 64 && !item->hasActiveFocus(); ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
    }
    return item->hasActiveFocus();
}

// Fills in the user's details before dispatching the event, then waits up to ten seconds for the
// room title to show with the cover gone. If the dispatch returns false, the result is false at
// once, without the wait.
bool enterLobby(AppRig& app) {
    app.main->myNCObject.UserName = QStringLiteral("Maria");
    app.main->myNCObject.myGender = QStringLiteral("female");
    app.main->myNCObject.myCountryCode = QStringLiteral("it");
    return app.main->myNavigator->dispatch(navigation::goHomeScreen) &&
           QTest::qWaitFor(
               [&] {
                   return app.visible("objectName", "roomTitle") &&
                          !app.visible("objectName", "roomChangeCover");
               },
               10000);
}

// The screens' fade has ended.
bool settled(const AppRig& app) {
    // A stack view is also not busy before its transition has begun, so polling alone could
    // succeed too early; the fixed wait comes first for that reason.
    QTest::qWait(450);
    return QTest::qWaitFor([&] {
        return app.visible([](QQuickItem* item) {
            return item->inherits("QQuickStackView") && !item->property("busy").toBool();
        });
    });
}

void collectSkins(QQuickItem* item, QList<QQuickItem*>& skins) {
    if (!item->isVisible()) {
        return;
    }
    // For a type written in QML, Qt appends a generated suffix such as _QMLTYPE_7 to the class
    // name, so only the beginning is compared.
    if (QString::fromLatin1(item->metaObject()->className()).startsWith("RoundedBackground")) {
        skins.append(item);
    }
    for (QQuickItem* child : item->childItems()) {
        collectSkins(child, skins);
    }
}

// The rounded skins shown in full whose edges, midway between the corners,
// are not their colour in the screenshot: skins drawn in fragments, as
// when their grid is read in the wrong pixels at a high density.
QStringList brokenSkins(QQuickWindow* window, const QImage& shot) {
    QList<QQuickItem*> skins;
    collectSkins(window->contentItem(), skins);
    QStringList broken;
    for (QQuickItem* skin : skins) {
        // A translucent skin mixes with what lies behind it, so its pixels could not be compared
        // with its own colour.
        if (shownOpacity(skin) < 1) {
            continue;
        }
        const QColor color = skin->property("color").value<QColor>();
        const qreal w = skin->width();
        const qreal h = skin->height();
        // Each point lies 4 units inside an edge and at its middle, clear of the rounded corners.
        // A skin of 200 by 40 is probed at (100, 4), (100, 36), (4, 20) and (196, 20).
        for (const QPointF at :
             {QPointF(w / 2, 4), QPointF(w / 2, h - 4), QPointF(4, h / 2), QPointF(w - 4, h / 2)}) {
            // The screenshot is in device pixels: at a ratio of 2, the scene point (100, 4) is
            // read at pixel (200, 8).
            const QPoint pixel = (skin->mapToScene(at) * shot.devicePixelRatio()).toPoint();
            const QColor drawn = shot.pixelColor(pixel);
            // Up to 3 steps per channel are let through for rounding: against a red of 200, 203
            // passes and 204 is reported.
            if (qAbs(drawn.red() - color.red()) > 3 || qAbs(drawn.green() - color.green()) > 3 ||
                qAbs(drawn.blue() - color.blue()) > 3) {
                broken.append(
                    QStringLiteral("%1 in %2 at %3,%4: %5 instead of %6")
                        .arg(skin->metaObject()->className(), skin->parentItem()->objectName())
                        .arg(pixel.x())
                        .arg(pixel.y())
                        .arg(drawn.name(), color.name()));
            }
        }
    }
    return broken;
}

// The horizontal middle of an item in window coordinates.
qreal middleX(QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, 0)).x();
}
} // namespace

class TestScreensUi : public QObject {
    Q_OBJECT

    QString m_lang;
    // Used only in the names of the screenshots, so that runs at different scales do not overwrite
    // each other's.
    QString m_scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1");

    // Looks at what is on screen now: a screenshot, then the two checks.
    void look(AppRig& app, const QString& view) {
        // The picture is taken before unreachable() presses Tab, which moves the focus. With "ar",
        // scale "2" and view "home-chat" it is named screens-ar-x2-home-chat. A failed check
        // returns from this function alone: everyScreen() goes on to the next view, with the test
        // already marked as failed.
        app.screenshot(QStringLiteral("screens-%1-x%2-%3").arg(m_lang, m_scale, view));
        const QStringList noName = unnamed(app.window());
        QVERIFY2(noName.isEmpty(), qPrintable(view + ": controls without a name: " +
                                              noName.join(QStringLiteral("; "))));
        const QStringList notReached = unreachable(app.window());
        QVERIFY2(notReached.isEmpty(), qPrintable(view + ": controls Tab does not reach: " +
                                                  notReached.join(QStringLiteral("; "))));
    }

private slots:
    // Qt normally switches accessibility on when an assistive client asks for it; here it is
    // forced on before the first window exists.
    void initTestCase() { QAccessible::setActive(true); }

    void everyScreen_data() {
        QTest::addColumn<QString>("lang");
        QTest::newRow("English") << "en";
        QTest::newRow("Arabic") << "ar";
    }
    void everyScreen() {
        QFETCH(QString, lang);
        m_lang = lang;
        const bool rightToLeft = lang == "ar";
        // Declared before the app, so it is destroyed after it and the app still has its server
        // while shutting down.
        DevStack stack({"--no-media", "--bots", "3"});
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        AppRig app({.configHost = stack.webUrl(),
                    .deviceId = "ui-screens",
                    .profile = {.agreement = true, .showFlags = true},
                    .lang = lang,
                    .houseAds = true});
        QVERIFY(app.startToLogin());
        QCOMPARE(QGuiApplication::layoutDirection(),
                 rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        QTRY_VERIFY(app.houseAds->isBannerVisible());
        // The skins are checked only after the fade, because brokenSkins() passes over those not
        // yet at full opacity.
        QVERIFY(settled(app));
        const QStringList broken = brokenSkins(app.window(), app.window()->grabWindow());
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QStringLiteral("; "))));
        look(app, "login");
        QQuickItem* banner = app.visible([](QQuickItem* item) {
            return item->inherits("QQuickImage") &&
                   item->property("source").toString().startsWith("data:image/png");
        });
        QVERIFY(banner);
        const QRectF bannerRect = banner->mapRectToScene(banner->boundingRect());
        QCOMPARE(bannerRect.size(), QSizeF(320, 100));
        // The banner is 100 high, so at most 10 units may remain below it: in a window 800 high
        // its top must be at 690 or further down.
        QVERIFY(bannerRect.top() >= app.window()->height() - 110);
        QCOMPARE(bannerRect.center().x(), app.window()->width() / 2.0);

        QVERIFY(enterLobby(app));
        QVERIFY(!app.houseAds->isBannerVisible());
        QVERIFY(settled(app));
        look(app, "home-chat");
        QQuickItem* chatTab = app.visible("objectName", "chatTab");
        QQuickItem* settingsTab = app.visible("objectName", "settingsTab");
        QVERIFY(chatTab && settingsTab);
        // One comparison serves both languages: the chat tab must be right of the settings tab in
        // Arabic, and must not be in English.
        QCOMPARE(middleX(chatTab) > middleX(settingsTab), rightToLeft);
        QQuickItem* mapButton = app.visible("objectName", "mapButton");
        QVERIFY(mapButton);

        app.click(app.visible("objectName", "usersTab"));
        QTRY_VERIFY(app.visible("objectName", "usersList"));
        // The list can appear before its rows do; waiting for two keeps look() from checking an
        // empty list.
        QTRY_VERIFY(app.visible("objectName", "usersList")->property("count").toInt() >= 2);
        look(app, "home-users");
        // A woman off camera: the user pop-up, with the banner; Escape
        // closes both.
        QQuickItem* giulia = app.visible(
            [](QQuickItem* item) { return item->property("label").toString() == "@Giulia"; });
        QVERIFY(giulia);
        app.click(giulia);
        QTRY_VERIFY(app.visible("objectName", "popupClose"));
        QTRY_VERIFY(app.houseAds->isBannerVisible());
        look(app, "home-user-popup");
        QTest::keyClick(app.window(), Qt::Key_Escape);
        QTRY_VERIFY(!app.visible("objectName", "popupClose"));
        // Checked without a retry: by the time the pop-up's close button has gone, the banner must
        // be hidden already.
        QVERIFY(!app.houseAds->isBannerVisible());
        app.click(app.visible("objectName", "roomsTab"));
        QTRY_VERIFY(app.visible("objectName", "roomsList"));
        QTRY_VERIFY(app.visible("objectName", "roomsList")->property("count").toInt() >= 2);
        look(app, "home-rooms");

        // A pop-up: the camera warning, dismissed by Escape, and declined
        // from the keyboard alone.
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Space}) {
            app.click(app.visible("objectName", "cameraTab"));
            QQuickItem* decline = nullptr;
            // The assignment inside the macro keeps the item found by its last evaluation, for use
            // after the wait.
            QTRY_VERIFY((decline = app.visible("objectName", "cameraWarningDecline")));
            if (key == Qt::Key_Escape) {
                look(app, "home-camera-warning");
            } else {
                // Space presses whichever button has the focus, so the decline button must get it
                // first. Escape needs no such step, and it works after look() has moved the focus
                // about.
                QVERIFY(tabTo(app.window(), decline));
            }
            QTest::keyClick(app.window(), key);
            QTRY_VERIFY(!app.visible("objectName", "cameraWarningDecline"));
            QTRY_VERIFY(app.visible("objectName", "chatTab")->property("checked").toBool());
        }

        // The interstitial over the home screen, closed by its button.
        QElapsedTimer took;
        took.start();
        app.houseAds->loadInterstitial();
        QTRY_VERIFY_WITH_TIMEOUT(app.houseAds->isInterstitialLoaded(), 30000);
        qInfo() << "interstitial took" << took.elapsed();
        QVERIFY(app.main->advertising().homeInterstitial(9, 2, 9));
        // The close button is looked up by its text, the character U+2715, not by an object name.
        QTRY_VERIFY(app.visible("text", QString::fromUtf8("\u2715")));
        QTest::qWait(300);
        look(app, "interstitial");
        app.click(app.visible("text", QString::fromUtf8("\u2715")));
        QTRY_VERIFY(!app.houseAds->isInterstitialShowing());

        for (const char* way : {"settingsTab", "topUsersButton", "mapButton"}) {
            // The previous round ended with a tap on the back button, so the transition to the
            // home screen must finish before the next button is tapped.
            QVERIFY(settled(app));
            QTRY_VERIFY(app.visible("objectName", way));
            app.click(app.visible("objectName", way));
            QQuickItem* back = nullptr;
            QTRY_VERIFY((back = app.visible("objectName", "backButton")));
            QVERIFY(settled(app));
            QTRY_VERIFY(app.houseAds->isBannerVisible());
            // Shortens the object name for the screenshot: "settingsTab" gives "settings",
            // "topUsersButton" gives "topUsers" and "mapButton" gives "map".
            look(app, QString::fromLatin1(way).remove("Tab").remove("Button"));
            // The way back sits where the reading starts.
            QCOMPARE(middleX(back) > app.window()->width() / 2.0, rightToLeft);
            app.click(back);
            QTRY_VERIFY(app.visible("objectName", "roomTitle"));
        }
    }
};

QTEST_MAIN(TestScreensUi)
#include "tst_screens_ui.moc"
