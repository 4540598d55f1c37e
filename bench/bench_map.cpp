// The user map and the top users as a person meets them: the whole app on
// the dev stack, on an Xvfb screen of its own with Mesa's software OpenGL.
//
// Map frames: the map glides from zoom 3 to 8 and is pinched back to 3,
// one step a frame, with 1,000 pins, swap interval 0 so that each frame
// takes what it costs. The anchor is a bare Qt Quick scene of Image items
// for the same tiles and the same 1,000 pins, moved through the same
// steps by bindings. Prints the 95th percentile frame time of each.
// Map memory: the resident memory the app gains panning twice around the
// world at zoom 8, beside the bound of its tile cache in memory.
// Top users: from the arrival of a 10,000-record answer to the first frame
// that shows the list, beside a bare ListView of the same names.
//
//     bench_map

#include "AppRig.h"
#include "AppStart.h"
#include "BenchTable.h"
#include "DevStack.h"
#include "MapMarker.h"
#include "NavigationEvents.h"
#include "ResidentMemory.h"
#include "TileCache.h"
#include "TileGrid.h"
#include "TileMapView.h"
#include "WebMercator.h"
#include "video/VirtualScreen.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSurfaceFormat>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {
// The pin check below waits for exactly this many markers, so the canned answer and that check
// must both take their count from here.
constexpr int pinCount = 1000;
// route() yields 151 views for the glide and 150 for the pinch, 301 in all.
constexpr int stepsPerLeg = 150;
// Matches the anchor window's width and height in its QML. The tiles the anchor creates are picked
// for views of this size, so change them together.
const QSizeF mapSize(540, 814);

// One view of the route: the glide from (21 E, 38 N) at zoom 3 to Vienna
// at zoom 8, then the pinch back out to zoom 3 about the middle.
std::vector<MapViewport> route() {
    // The ends are projected first, so the blend below runs in world units, a straight line on the
    // map, and not in degrees.
    const QPointF from = WebMercator::project({21, 38});
    const QPointF to = WebMercator::project({16.3738, 48.2082});
    std::vector<MapViewport> views;
    for (int i = 0; i <= stepsPerLeg; ++i) {
        const double t = double(i) / stepsPerLeg;
        // Zoom, not scale, grows evenly. Halfway, at i = 75, t is 0.5: the centre is midway
        // between the two places and the zoom is 5.5.
        views.push_back({from + (to - from) * t, WebMercator::scaleForZoom(3 + 5 * t), mapSize});
    }
    // Starts at 1 because the glide already ended on the view at zoom 8; starting at 0 would time
    // that view twice.
    for (int i = 1; i <= stepsPerLeg; ++i) {
        views.push_back({to, WebMercator::scaleForZoom(8 - 5 * double(i) / stepsPerLeg), mapSize});
    }
    return views;
}

QByteArray markersAnswer() {
    QJsonArray entries;
    // The places are computed, not random, so runs are comparable. Latitudes fall in 30 to 59.9
    // and longitudes in -10 to 39.9; pin 10 gets 370 % 300 = 70, so 37.0 N, and 530 % 500 = 30, so
    // 7.0 W. The two patterns repeat together only after 1,500 pins, so no two of the 1,000 share
    // a place.
    for (int i = 0; i < pinCount; ++i) {
        // Spread over Europe and around it, where the route looks.
        entries.append(QJsonObject{{"id", QStringLiteral("b%1").arg(i)},
                                   {"username", QStringLiteral("@pin%1").arg(i)},
                                   {"latitude", 30 + (i * 37 % 300) / 10.0},
                                   {"longitude", -10 + (i * 53 % 500) / 10.0},
                                   {"picurl", "http://127.0.0.1:9/p.jpg"},
                                   {"gender", i % 2 ? "male" : "female"}});
    }
    return QJsonDocument(QJsonObject{{"FL", entries}}).toJson(QJsonDocument::Compact);
}

// Likes fall from count to 1, so the records come already ranked and without ties. The app's
// canned answer and the bare list's input both come from here, so both sides handle the same
// records.
QByteArray topUsersAnswer(int count) {
    QJsonArray records;
    for (int i = 0; i < count; ++i) {
        records.append(
            QJsonObject{{"user_name", QStringLiteral("@user%1").arg(i)},
                        {"user_likes", count - i},
                        {"user_gender", "female"},
                        {"user_banned", "no"},
                        {"user_picurl", QStringLiteral("http://127.0.0.1:9/%1.jpg").arg(i)}});
    }
    return QJsonDocument(records).toJson(QJsonDocument::Compact);
}

// Applies each step and waits for the frame that shows it; the times
// from the step to that frame's swap, in milliseconds.
std::vector<double> frameTimes(QQuickWindow* window, int steps,
                               const std::function<void(int)>& apply) {
    std::vector<double> times;
    QElapsedTimer clock;
    for (int i = 0; i < steps; ++i) {
        bool swapped = false;
        // The handler writes to this iteration's local flag, so it must be disconnected before the
        // iteration ends.
        const auto connection =
            QObject::connect(window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
        clock.start();
        apply(i);
        // Asks for a frame even when the step changes nothing on screen; without it such a step
        // could wait out the whole two seconds.
        window->update();
        if (!QTest::qWaitFor([&] { return swapped; }, 2000)) {
            std::printf("step %d: no frame within 2 s\n", i);
        }
        // A step that timed out is kept as a sample of about 2,000 ms, so a missing frame worsens
        // the figures and the result still has one time per step.
        times.push_back(clock.nsecsElapsed() / 1e6);
        QObject::disconnect(connection);
    }
    return times;
}

// Takes a copy because it sorts; the caller's times stay in step order. Needs at least one value.
// For 301 values the index is int(285.95) = 285, which leaves 15 slower frames above it.
double percentile95(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(values.size() * 0.95))];
}

// The anchor: Image items for every tile the route shows, at their places
// for the view in `view`, and the pins as Images placed by bindings.
struct BareImageGrid {
    // Declared before root so that it is destroyed after it: the window's bindings need a living
    // engine.
    QQmlEngine engine;
    // Null when the QML could not be created. window() then returns null, and show() must not be
    // called.
    std::unique_ptr<QObject> root;

    BareImageGrid(const QString& tileTemplate, const std::vector<MapViewport>& views,
                  const QVariantList& pins) {
        // Neighbouring views share most of their tiles; the set keeps one Image per tile over the
        // whole route.
        QSet<TileKey> keys;
        QVariantList tiles;
        for (const MapViewport& view : views) {
            for (const TileKey& key : TileGrid::visibleTiles(view, 19)) {
                if (!keys.contains(key)) {
                    keys.insert(key);
                    // Corner and side are in world units, so an entry holds for any view. At z = 3
                    // a tile's side is an eighth of the world, and the tile with x = 4 starts at
                    // its middle.
                    tiles.append(QVariantMap{{"z", key.z},
                                             {"ux", key.x * WebMercator::worldUnits / (1 << key.z)},
                                             {"uy", key.y * WebMercator::worldUnits / (1 << key.z)},
                                             {"side", WebMercator::worldUnits / (1 << key.z)},
                                             {"url", key.url(tileTemplate)}});
                }
            }
        }
        QQmlComponent component(&engine);
        // An item's place is its distance from the view's centre times the scale, plus half the
        // window. Tiles of all levels exist from the start, and just those of the current z are
        // visible. The pin's offsets put the middle of its bottom edge on the point: a pin at the
        // centre has x = 270 - 24 = 246 and y = 407 - 48 = 359.
        component.setData(R"(
import QtQuick
Window {
    id: root
    width: 540; height: 814; visible: true
    required property var tiles
    required property var pins
    property real cx: 0
    property real cy: 0
    property real s: 1
    property int z: 3
    Repeater {
        model: root.tiles
        Image {
            required property var modelData
            visible: modelData.z === root.z
            x: (modelData.ux - root.cx) * root.s + root.width / 2
            y: (modelData.uy - root.cy) * root.s + root.height / 2
            width: modelData.side * root.s
            height: width
            asynchronous: true
            source: modelData.url
        }
    }
    Repeater {
        model: root.pins
        Image {
            required property var modelData
            x: (modelData.ux - root.cx) * root.s + root.width / 2 - 24
            y: (modelData.uy - root.cy) * root.s + root.height / 2 - 48
            width: 48; height: 48
            source: modelData.pin
        }
    }
})",
                          QUrl());
        // tiles and pins are required properties, so they have to be given at creation; setting
        // them afterwards would be too late.
        root.reset(component.createWithInitialProperties({{"tiles", tiles}, {"pins", pins}}));
        if (!root) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        }
        std::printf("anchor: %lld tile images, %lld pins\n", qlonglong(tiles.size()),
                    qlonglong(pins.size()));
    }
    QQuickWindow* window() const { return qobject_cast<QQuickWindow*>(root.get()); }
    // The four properties are set without returning to the event loop, so a timed step covers all
    // the binding updates they set off. zoomFor gets the same 19 as visibleTiles above, so that
    // the level made visible is one whose tiles were collected.
    void show(const MapViewport& view) {
        root->setProperty("cx", view.center.x());
        root->setProperty("cy", view.center.y());
        root->setProperty("s", view.scale);
        root->setProperty("z", TileGrid::zoomFor(view.scale, 19));
    }
};

// Running out of time is reported but does not end the run; the measurement goes on with the tiles
// it has.
void tilesSettled(const TileMapView& map) {
    if (!QTest::qWaitFor([&] { return map.loadingTiles() == 0; }, 20000)) {
        std::printf("tiles still loading after 20 s\n");
    }
}

// Logs in, goes to the home screen and from there dispatches the event. Returns false as soon as a
// step is refused or its screen is not visible in time.
bool enter(AppRig& app, const char* event, const char* screen) {
    app.main->myNCObject.UserName = QStringLiteral("bencher");
    app.main->myNCObject.myGender = QStringLiteral("female");
    if (!app.startToLogin() || !app.main->myNavigator->dispatch(navigation::goHomeScreen) ||
        !QTest::qWaitFor([&] { return app.visible("objectName", "roomTitle"); }, 15000)) {
        return false;
    }
    // The screens' fade ends before the next push is taken.
    QTest::qWait(600);
    return app.main->myNavigator->dispatch(event) &&
           QTest::qWaitFor([&] { return app.visible("objectName", screen); }, 15000);
}
} // namespace

int main(int argc, char* argv[]) {
    VirtualScreen screen;
    QString error;
    if (!screen.start(&error)) {
        std::fprintf(stderr, "bench_map: %s\n", qPrintable(error));
        return 1;
    }
    // The environment is copied into this process before the application object is built, because
    // Qt picks its platform and display at that point. The screen is declared first and so
    // outlives the application.
    const QProcessEnvironment env = screen.windowEnvironment();
    for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM", "LIBGL_ALWAYS_SOFTWARE"}) {
        qputenv(name, env.value(name).toLocal8Bit());
    }
    // A value inherited from the shell could select Qt Quick's software renderer, and the frames
    // would then not go through OpenGL.
    qunsetenv("QT_QUICK_BACKEND");
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
    QGuiApplication application(argc, argv);

    // The canned answers are set before an app starts, so they are in place when the map and the
    // top users are requested.
    DevStack stack({"--no-media"});
    if (!stack.start() || !stack.control({{"body", "usermap.php"},
                                          {"text", QString::fromUtf8(markersAnswer())},
                                          {"body", "topusers.php"},
                                          {"text", QString::fromUtf8(topUsersAnswer(10000))}})) {
        std::fprintf(stderr, "bench_map: the dev stack: %s\n", qPrintable(stack.errorString()));
        return 1;
    }
    // Both sides are driven through this one list, so step i shows the same view in each.
    const std::vector<MapViewport> views = route();

    // Ours: the map screen of the app, with the permission granted.
    std::vector<double> ours;
    double memoryGainMiB = 0;
    qsizetype cacheBytes = 0;
    // Filled from the app's markers but used by the anchor, which is built after the app is gone;
    // hence it lives outside the block.
    QVariantList pins;
    {
        // The rig lives in this block so that its window is gone before the anchor is timed.
        AppRig app({.configHost = stack.webUrl(),
                    .deviceId = "bench-map",
                    .profile = {.agreement = true}});
        // The permission can be answered once the map has asked for it, so the request is awaited
        // first.
        if (!enter(app, navigation::goMap, "UserMap") ||
            !QTest::qWaitFor([&] { return app.locationPermission.requests == 1; }, 5000)) {
            std::fprintf(stderr, "bench_map: the map screen did not open\n");
            return 1;
        }
        app.locationPermission.answer(LocationPermission::granted);
        auto* map = qobject_cast<TileMapView*>(app.visible("objectName", "userMapView"));
        // Collects the markers anew at each call, since they appear when the answer arrives. A
        // null map gives an empty list, so the wait below fails and returns before the map is
        // dereferenced.
        const auto markers = [&] {
            QList<MapMarker*> found;
            for (QQuickItem* child : map ? map->childItems() : QList<QQuickItem*>()) {
                if (auto* marker = qobject_cast<MapMarker*>(child)) {
                    found.append(marker);
                }
            }
            return found;
        };
        const auto markersShown = [&] { return markers().size() == pinCount; };
        if (!QTest::qWaitFor(markersShown, 20000)) {
            std::fprintf(stderr, "bench_map: the pins did not arrive\n");
            return 1;
        }
        // Takes the places from the app's own markers, in world units, so the anchor's pins sit
        // exactly where the app's do.
        for (MapMarker* marker : markers()) {
            const QPointF units = marker->units();
            pins.append(QVariantMap{{"ux", units.x()},
                                    {"uy", units.y()},
                                    {"pin", QStringLiteral("qrc:/assets/images/pin_female.png")}});
        }
        // The route is in world units but the map takes degrees, so the centre is projected back.
        // Both setters run before the next frame.
        const auto showView = [&](int i) {
            const QPointF lonLat = WebMercator::unproject(views[size_t(i)].center);
            map->setMapScale(views[size_t(i)].scale);
            map->setCenter(lonLat.x(), lonLat.y());
        };
        // A first pass fetches the tiles; the second is timed.
        for (int i = 0; i < int(views.size()); i += 10) {
            showView(i);
            tilesSettled(*map);
        }
        ours = frameTimes(app.window(), int(views.size()), showView);

        // Once around the world at zoom 8, along 45 N.
        map->setMapScale(WebMercator::scaleForZoom(8));
        map->setCenter(-179, 45);
        tilesSettled(*map);
        // Read once the first view's tiles are in, so what the app and the route already hold
        // counts in the baseline and not in the gain.
        const qint64 before = residentBytes() / 1024;
        qint64 peak = before;
        qint64 firstLapPeak = before;
        // The world's width at the current scale, in the same units as the pan steps below.
        const double worldWidth = WebMercator::worldUnits * map->mapScale();
        // Twice round: what the second lap adds shows whether memory levels off.
        for (int lap = 0; lap < 2; ++lap) {
            for (double panned = 0; panned < worldWidth; panned += 256) {
                map->panBy({-256, 0});
                // Lets events run so that tiles can load and frames be drawn; the memory is
                // sampled after each such pause, and the peak is the highest sample.
                QTest::qWait(30);
                peak = std::max(peak, residentBytes() / 1024);
            }
            if (lap == 0) {
                firstLapPeak = peak;
            }
        }
        // The peak never falls, so this is zero when the second lap stayed within the first lap's
        // peak.
        std::printf("second lap added %lld KiB\n", qlonglong(peak - firstLapPeak));
        memoryGainMiB = (peak - before) / 1024.0;
        // Copied out while the map is still alive.
        cacheBytes = map->tileCache().bytes();
        std::printf("panned %.0f units at zoom 8: resident %lld -> peak %lld KiB, tile cache %lld "
                    "bytes\n",
                    worldWidth, qlonglong(before), qlonglong(peak), qlonglong(cacheBytes));
    }

    BareImageGrid anchor(stack.webUrl().toString() + "tiles/{z}/{x}/{y}.png", views, pins);
    if (!anchor.window()) {
        return 1;
    }
    // Warms up the anchor as the app's first pass did. It has no count of loading tiles, so it
    // waits a fixed time at each stop.
    for (int i = 0; i < int(views.size()); i += 10) {
        anchor.show(views[size_t(i)]);
        QTest::qWait(300);
    }
    const std::vector<double> bare = frameTimes(anchor.window(), int(views.size()),
                                                [&](int i) { anchor.show(views[size_t(i)]); });
    // Closes the anchor's window so that it does not draw during the top users runs.
    anchor.root.reset();

    const double ours95 = percentile95(ours);
    const double bare95 = percentile95(bare);
    std::printf("frames: ours median %.1f ms p95 %.1f ms; anchor median %.1f ms p95 %.1f ms\n",
                bench::median(ours), ours95, bench::median(bare), bare95);
    // The last value is ours over the anchor's: above 1, the app's frames take longer.
    bench::printRow(QStringLiteral("map: p95 frame, glide and pinch z3-8, %1 pins").arg(pinCount),
                    QStringLiteral("%1 ms").arg(ours95, 0, 'f', 1),
                    QStringLiteral("%1 ms").arg(bare95, 0, 'f', 1), ours95 / bare95);
    const double boundMiB = TileCache::defaultMaxBytes / 1048576.0;
    bench::printRow(QStringLiteral("map: memory gained panning twice round the world at z8 "
                                   "(anchor: the memory cache's bound)"),
                    QStringLiteral("%1 MiB").arg(memoryGainMiB, 0, 'f', 1),
                    QStringLiteral("%1 MiB").arg(boundMiB, 0, 'f', 0), memoryGainMiB / boundMiB);

    // Top users: answer to first frame with the list.
    double oursMs = 0;
    {
        AppRig app({.configHost = stack.webUrl(),
                    .deviceId = "bench-likes",
                    .profile = {.agreement = true}});
        QElapsedTimer sinceAnswer;
        // Connected before the screen is opened, or the answer could arrive unseen and the clock
        // would not start.
        QObject::connect(&app.network, &QNetworkAccessManager::finished, [&](QNetworkReply* reply) {
            if (reply->url().path().endsWith("topusers.php")) {
                sinceAnswer.start();
            }
        });
        if (!enter(app, navigation::goLikes, "LikesScreen")) {
            std::fprintf(stderr, "bench_map: the top users screen did not open\n");
            return 1;
        }
        // Null until the screen is open; the frame handler holds a reference to it and checks it,
        // as frames can be swapped before it is set.
        QQuickItem* list = nullptr;
        bool shown = false;
        QObject::connect(app.window(), &QQuickWindow::frameSwapped, [&] {
            // A frame counts once the answer has arrived and the list holds all 10,000 records, so
            // frames of an empty or loading list are passed over. The flag keeps the first such
            // frame's time.
            if (!shown && sinceAnswer.isValid() && list &&
                list->property("count").toInt() == 10000) {
                shown = true;
                oursMs = sinceAnswer.nsecsElapsed() / 1e6;
            }
        });
        list = app.visible("objectName", "topUsersList");
        if (!QTest::qWaitFor([&] { return shown; }, 20000)) {
            std::fprintf(stderr, "bench_map: the list of 10,000 did not show\n");
            return 1;
        }
    }
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\n"
                      "Window { width: 540; height: 960; visible: true\n"
                      "  property alias names: list.model\n"
                      "  ListView { id: list; anchors.fill: parent\n"
                      "    delegate: Text { required property string modelData; height: 45;\n"
                      "      text: modelData } } }",
                      QUrl());
    std::unique_ptr<QObject> bareList(component.create());
    auto* bareWindow = qobject_cast<QQuickWindow*>(bareList.get());
    // Opening the window is finished before the clock starts, so it is not part of the bare list's
    // time.
    if (!bareWindow || !QTest::qWaitForWindowExposed(bareWindow)) {
        std::fprintf(stderr, "bench_map: the bare list did not show\n");
        return 1;
    }
    // Built before the clock starts; making the answer is not part of the cost measured.
    const QByteArray answer = topUsersAnswer(10000);
    bool bareShown = false;
    QElapsedTimer bareClock;
    QObject::connect(bareWindow, &QQuickWindow::frameSwapped, [&] {
        if (bareClock.isValid() && !bareShown) {
            bareShown = true;
        }
    });
    // From here the clock covers parsing, picking out the names, setting the model and drawing,
    // since the app's time also runs from the raw answer.
    bareClock.start();
    QStringList names;
    for (const QJsonValue& record : QJsonDocument::fromJson(answer).array()) {
        names.append(record.toObject().value("user_name").toString());
    }
    // The alias passes the names to the ListView, which creates delegates near the visible area,
    // not 10,000: at 45 high, about 22 rows fill the 960 of the window.
    bareList->setProperty("names", names);
    bareWindow->update();
    if (!QTest::qWaitFor([&] { return bareShown; }, 20000)) {
        std::fprintf(stderr, "bench_map: the bare list drew no frame\n");
        return 1;
    }
    const double bareMs = bareClock.nsecsElapsed() / 1e6;
    bench::printRow(QStringLiteral("top users: answer of 10,000 to the frame that shows it"),
                    QStringLiteral("%1 ms").arg(oursMs, 0, 'f', 1),
                    QStringLiteral("%1 ms").arg(bareMs, 0, 'f', 1), oursMs / bareMs);
    return 0;
}
