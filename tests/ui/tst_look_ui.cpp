/*
 * Checks how the views look, by reading pixels from grabbed windows and by asking items for their
 * place, opacity and text. The box, cover and flag tests load small QML snippets in a window of
 * their own, while the alert and toast tests run the whole app behind its network error panel. For
 * the rounded box the expected colours are computed here, by imitating the texture filter on the
 * source picture, and compared with the grab.
 */
#include "Alerts.h"
#include "AppRig.h"
#include "QmlWindow.h"
#include "RoundedRect.h"
#include "SceneItems.h"
#include "TextureCache.h"

#include <QFont>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtMath>

namespace {
// The tinted picture's pixel as drawn over black.
QRgb overBlack(QRgb premultiplied) {
    // Black adds nothing to a blend, so the premultiplied channels are already the result: white
    // at alpha 128 is stored as 128, 128, 128 and drawn as that grey.
    return qRgb(qRed(premultiplied), qGreen(premultiplied), qBlue(premultiplied));
}

// The premultiplied picture at a point (in its pixels), as a texture with
// linear filtering gives it: the four nearest pixels blended.
QRgb sampled(const QImage& picture, QPointF at) {
    // Pixel centres lie at half coordinates, hence the shift. For at.x() = 2.25, x is 1.75, left
    // is 1 and fx is 0.75, so pixel 1 weighs a quarter and pixel 2 three quarters.
    const qreal x = at.x() - 0.5;
    const qreal y = at.y() - 0.5;
    // Floor and not a cast, because x can be negative: -0.25 must give -1 with fx = 0.75, where
    // truncation would give 0 and a negative weight.
    const int left = qFloor(x);
    const int top = qFloor(y);
    const qreal fx = x - left;
    const qreal fy = y - top;
    const auto pixel = [&](int px, int py) {
        // Clamping repeats the edge pixels outwards. At ratio 2 the first drawn pixel samples
        // 0.25, whose neighbours -1 and 0 both become pixel 0.
        return picture.pixel(qBound(0, px, picture.width() - 1),
                             qBound(0, py, picture.height() - 1));
    };
    const QRgb p[4] = {pixel(left, top), pixel(left + 1, top), pixel(left, top + 1),
                       pixel(left + 1, top + 1)};
    // The weights stand in the same order as the pixels in p and add up to 1, so a plain area
    // keeps its colour.
    const qreal w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    qreal channels[4] = {};
    for (int i = 0; i < 4; ++i) {
        channels[0] += w[i] * qRed(p[i]);
        channels[1] += w[i] * qGreen(p[i]);
        channels[2] += w[i] * qBlue(p[i]);
        channels[3] += w[i] * qAlpha(p[i]);
    }
    return qRgba(qRound(channels[0]), qRound(channels[1]), qRound(channels[2]),
                 qRound(channels[3]));
}

// One step of difference per channel is let through, for rounding in the renderer and in
// sampled(). Alpha is not compared, as both colours are opaque by then.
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
    // pixel, magnified on a denser screen; only the centre row and column
    // stretch. Also run on OpenGL at device pixel ratios 2 and 3, where a
    // grid read in the wrong pixels leaves only fragments of the corners.
    void roundedBoxKeepsItsCorners_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(140, 60);
        QTest::newRow("tall") << QSize(60, 140);
    }

    void roundedBoxKeepsItsCorners() {
        QFETCH(QSize, size);
        const quint32 color = 0x089535;
        QmlWindow ui(QString("Window { width: %1; height: %2; visible: true; color: 'black'\n"
                             "  RoundedBackground { x: 20; y: 20; width: %3; height: %4;"
                             " color: '#089535' } }")
                         .arg(size.width() + 40)
                         .arg(size.height() + 40)
                         .arg(size.width())
                         .arg(size.height()));
        QVERIFY2(ui.window, qPrintable(ui.error));
        QQuickWindow* window = ui.window;
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QImage shot = window->grabWindow().convertToFormat(QImage::Format_RGB32);
        // Only whole ratios can pass. At 1.5 the rounding gives 2, and the size check on the next
        // line fails, since the grab is then smaller than twice the window.
        const int ratio = qRound(shot.devicePixelRatio());
        QCOMPARE(shot.size(), window->size() * ratio);
        const QImage picture = RoundedRect::createRoundedRect(color);

        // Each corner is the picture's, magnified by the pixel ratio.
        const int margin = 20 * ratio;
        const int border = 25 * ratio;
        // At ratio 1 the wide box gives right = 20 + 140 - 25 = 135 and bottom = 20 + 60 - 25 =
        // 55, the first column and row of the far corners.
        const int right = margin + size.width() * ratio - border;
        const int bottom = margin + size.height() * ratio - border;
        // Offset of the far corners inside the picture, in its own pixels and so not scaled by the
        // ratio. It serves both axes, which holds only while the picture is square.
        const int far = picture.width() - 25;
        for (int y = 0; y < border; ++y) {
            for (int x = 0; x < border; ++x) {
                // Centre of the drawn pixel, taken back to picture pixels: x = 3 at ratio 2 gives
                // 1.75. At ratio 1 it falls on a pixel centre, so sampled() returns that pixel
                // unblended.
                const QPointF within = (QPointF(x, y) + QPointF(0.5, 0.5)) / ratio;
                const struct {
                    QPoint drawn;
                    QPointF source;
                } corners[] = {{{margin + x, margin + y}, within},
                               {{right + x, margin + y}, within + QPointF(far, 0)},
                               {{margin + x, bottom + y}, within + QPointF(0, far)},
                               {{right + x, bottom + y}, within + QPointF(far, far)}};
                for (const auto& corner : corners) {
                    const QRgb drawn = shot.pixel(corner.drawn);
                    const QRgb expected = overBlack(sampled(picture, corner.source));
                    QVERIFY2(near(drawn, expected), qPrintable(QString("at %1,%2: %3 instead of %4")
                                                                   .arg(corner.drawn.x())
                                                                   .arg(corner.drawn.y())
                                                                   .arg(drawn, 8, 16)
                                                                   .arg(expected, 8, 16)));
                }
            }
        }
        // The centre is worked out in window units and then scaled; for the wide box that is (90,
        // 50) times the ratio. The row and column through it cross the stretched middle of the
        // box.
        const QPoint centre = QPoint(20 + size.width() / 2, 20 + size.height() / 2) * ratio;
        QCOMPARE(shot.pixel(centre), qRgb(0x08, 0x95, 0x35));
        // The edges between the corners, and just outside the box nothing.
        QCOMPARE(shot.pixel(centre.x(), margin + 1), qRgb(0x08, 0x95, 0x35));
        QCOMPARE(shot.pixel(margin + 1, centre.y()), qRgb(0x08, 0x95, 0x35));
        // Together with the next line this pins the box's width: at ratio 1 the wide box fills
        // columns 20 to 159, so 19 and 160 must still be black.
        QCOMPARE(shot.pixel(margin - 1, centre.y()), qRgb(0, 0, 0));
        QCOMPARE(shot.pixel(margin + size.width() * ratio, centre.y()), qRgb(0, 0, 0));
    }

    // Only the white of the room-change cover is half transparent; its
    // spinner shows in full.
    void coverSpinnerIsNotFaded() {
        QmlWindow ui("Window { width: 300; height: 300; visible: true; color: 'black'\n"
                     "  RoomChangeCover { anchors.fill: parent } }");
        QVERIFY2(ui.window, qPrintable(ui.error));
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));
        auto* cover = ui.named("roomChangeCover");
        QVERIFY(cover);
        QQuickItem* spinner = nullptr;
        // The spinner is recognised by its running property, as the cover's other children are not
        // expected to have one. Only direct children are searched, and the last match would win.
        for (QQuickItem* child : cover->childItems()) {
            if (child->property("running").isValid()) {
                spinner = child;
            }
        }
        QVERIFY(spinner);
        // In Qt Quick an item's opacity also applies to its children, so half transparency set on
        // the cover itself would fade the spinner too.
        QCOMPARE(shownOpacity(spinner), 1.0);
        const QImage shot = ui.window->grabWindow().convertToFormat(QImage::Format_RGB32);
        const QRgb corner = shot.pixel(5, 5);
        // Half-transparent white over the black window gives about 0x80. The margin of 2 covers
        // rounding, and equal red and blue rule out a tint.
        QVERIFY2(qAbs(qRed(corner) - 0x80) <= 2 && qRed(corner) == qBlue(corner),
                 qPrintable(QString::number(corner, 16)));
    }

    // A row whose flag picture is missing keeps the flag's place, so its
    // like count stands where the others' do.
    void missingFlagKeepsItsPlace() {
        TextureCache cache;
        // One template serves both rows, so they differ in flag address, index and object name
        // only, and a shift of the badge can come from nothing but the missing flag.
        const QString row = "UserRow { width: 360; index: 0; label: 'ann'; liveIconVisible: false;"
                            " genderIcon: 'femaleIconTexture'; genderIconOpacity: 0.9;"
                            " nameColor: '#E63558'; likesVisible: true; likes: 120;"
                            " flagShown: true; textureCache: cache; flagSource: '%1' }";
        QmlWindow ui("Window { width: 360; height: 80; visible: true\n"
                     "  required property TextureCache cache\n"
                     "  Column { " +
                         QString(row)
                             .arg("assets/flags/it.png")
                             .replace("index: 0", "index: 0; objectName: 'withFlag'") +
                         "\n " +
                         QString(row)
                             .arg("assets/flags/zz.png")
                             .replace("index: 0", "index: 1; objectName: 'noFlag'") +
                         " } }",
                     {{"cache", QVariant::fromValue(&cache)}});
        QVERIFY2(ui.window, qPrintable(ui.error));
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));
        const auto badgeOf = [&](const char* rowName) {
            return ui.named(rowName)->findChild<QQuickItem*>("likesBadge");
        };
        QVERIFY(badgeOf("withFlag") && badgeOf("noFlag"));
        // The comparison waits until the badge has a width, so that two badges not yet laid out
        // cannot agree by chance.
        QTRY_VERIFY(badgeOf("noFlag")->width() > 0);
        // With a row 360 wide this is 326. The right edge of the badge has to stay left of it; the
        // row starts at x = 0, so scene and row coordinates agree.
        const qreal right = ui.named("withFlag")->width() - 34;
        QVERIFY(badgeOf("withFlag")->mapToScene({badgeOf("withFlag")->width(), 0}).x() < right);
        QCOMPARE(badgeOf("noFlag")->mapToScene({0, 0}).x(),
                 badgeOf("withFlag")->mapToScene({0, 0}).x());
    }

    void alertReportsTheChosenButtonThenShowsTheNext() {
        // The setup takes only a pointer to the toast, so the toast is declared before the app and
        // is destroyed after it.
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
        // Asked for while the first alert is open, this one has to wait its turn; the test checks
        // that its text stays hidden until Register is clicked.
        alerts->showAlert("Second", {{"OK", {}}});
        QTRY_VERIFY(app.visible("text", "Register"));
        // Labels show as the language file writes them, not in capitals.
        QCOMPARE(app.visible("text", "Cancel")->property("font").value<QFont>().capitalization(),
                 QFont::MixedCase);
        QVERIFY(app.visible("text", "A password will be sent to a@b.c"));
        QVERIFY(app.visible("text", "Cancel"));
        QVERIFY(!app.visible("text", "Second"));

        app.click(app.visible("text", "Register"));
        // Checked without waiting, so the callback and the signal have to fire within the click
        // itself and not after the alert has faded out.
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
        // The panel behind has to survive both alerts, since closing an alert must not take the
        // network error with it.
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
        app.screenshot("toast");
        const QPointF at = notice->mapToScene(QPointF(0, notice->height()));
        // The lower edge of the text must lie in the bottom quarter of the window: below 600 in a
        // window 800 high.
        QVERIFY(at.y() > app.window()->height() * 0.75);
        // Nobody clicks here: the toast has to leave by itself, and the ten seconds are only the
        // upper limit.
        QTRY_VERIFY_WITH_TIMEOUT(!app.visible("text", "Settings saved"), 10000);
    }
};

QTEST_MAIN(TestLookUi)
#include "tst_look_ui.moc"
