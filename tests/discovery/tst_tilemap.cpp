/*
 * Checks the steps that turn a map view into tiles: projecting longitude and latitude to world
 * units, choosing a level and its visible tiles, caching their images and fetching them from the
 * web. The first three are tested as plain calls that need no event loop. The fetcher runs against
 * a scripted host, whose held requests show how many are under way at once. World units grow
 * rightwards and downwards from the north-west corner, and tile columns and rows count in the same
 * directions.
 */
#include "ScriptedWebHost.h"
#include "TileCache.h"
#include "TileFetcher.h"
#include "TileGrid.h"
#include "WebMercator.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {
// PNG keeps colours exactly, so a test can compare a pixel of the decoded tile with the colour
// given here.
QByteArray pngTile(QColor colour) {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Has to match the URL template given to the fetcher, or the host would not recognise the
// requests.
QString tilePath(const TileKey& key) {
    return QStringLiteral("tiles/%1/%2/%3.png").arg(key.z).arg(key.x).arg(key.y);
}

// RGB32 takes 4 bytes a pixel, so each tile weighs 256 x 256 x 4 = 262144 bytes in the cache.
QImage tileImage() {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}
} // namespace

class TestTileMap : public QObject {
    Q_OBJECT

private slots:
    void mercatorPlaces_data() {
        QTest::addColumn<QPointF>("lonLat");
        QTest::addColumn<QPointF>("units");
        const double w = WebMercator::worldUnits;
        QTest::newRow("null island, the middle") << QPointF(0, 0) << QPointF(w / 2, w / 2);
        QTest::newRow("north-west corner")
            << QPointF(-180, WebMercator::maxLatitude) << QPointF(0, 0);
        QTest::newRow("south-east corner")
            << QPointF(180, -WebMercator::maxLatitude) << QPointF(w, w);
        // Latitude is clamped to maxLatitude, which gives y = 0, while x is still worked out as
        // (90 + 180) / 360 = 0.75 of the width.
        QTest::newRow("beyond the pole, on the edge") << QPointF(90, 89.9) << QPointF(w * 0.75, 0);
        // 38 N 21 E, the map's first centre, in tile 4/8/6 of the z/x/y scheme.
        QTest::newRow("start") << QPointF(21, 38) << QPointF(w * (201.0 / 360), w * 0.38572866);
    }
    void mercatorPlaces() {
        QFETCH(QPointF, lonLat);
        QFETCH(QPointF, units);
        const QPointF got = WebMercator::project(lonLat);
        QVERIFY2(std::abs(got.x() - units.x()) < 2 && std::abs(got.y() - units.y()) < 2,
                 qPrintable(QStringLiteral("%1, %2").arg(got.x(), 0, 'f').arg(got.y(), 0, 'f')));
        // A clamped latitude cannot be recovered, as 89.9 comes back as maxLatitude, so only
        // places within the range are tested for the way back.
        if (std::abs(lonLat.y()) <= WebMercator::maxLatitude) {
            const QPointF back = WebMercator::unproject(got);
            QVERIFY(std::abs(back.x() - lonLat.x()) < 1e-9);
            QVERIFY(std::abs(back.y() - lonLat.y()) < 1e-9);
        }
    }

    void zoomLevelsOfTheScales_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("tileZoom");
        // Zoom is 19 plus the base-2 logarithm of the scale. For 1/60000 that is 19 - 15.873 =
        // 3.127, and the tile level is the nearest whole number, 3; 1.805 rounds up to 2.
        QTest::newRow("scale 1: zoom 19") << 1.0 << 19.0 << 19;
        QTest::newRow("initial 1/60000") << 1.0 / 60000 << 3.127 << 3;
        QTest::newRow("smallest 1/150000") << 1.0 / 150000 << 1.805 << 2;
        QTest::newRow("largest 1/100") << 0.01 << 12.356 << 12;
        QTest::newRow("after the first fix 1/14500") << 1.0 / 14500 << 5.177 << 5;
    }
    void zoomLevelsOfTheScales() {
        QFETCH(double, scale);
        QFETCH(double, zoom);
        QFETCH(int, tileZoom);
        QVERIFY(std::abs(WebMercator::zoomForScale(scale) - zoom) < 0.001);
        // Compared as a ratio, since the scales run from 1 down to 1/150000 and one absolute
        // tolerance would not suit them all.
        QVERIFY(std::abs(WebMercator::scaleForZoom(zoom) / scale - 1) < 0.001);
        QCOMPARE(TileGrid::zoomFor(scale, 19), tileZoom);
        // The second argument caps the level: with 4, level 12 becomes 4 while level 3 stays 3.
        QCOMPARE(TileGrid::zoomFor(scale, 4), std::min(tileZoom, 4));
    }

    // A 512 x 512 view on the world's middle at zoom 2 exactly: the four
    // middle tiles; between levels the nearer level's tiles are stretched.
    void tilesOfAView() {
        const double w = WebMercator::worldUnits;
        MapViewport view{QPointF(w / 2, w / 2), WebMercator::scaleForZoom(2), QSizeF(512, 512)};
        // At zoom 2 the world is 4 x 4 tiles, 1024 pixels wide. The view covers pixels 256 to 768,
        // so columns and rows 1 and 2; tiles that merely touch its edge are not listed. The order
        // is row by row.
        QCOMPARE(TileGrid::visibleTiles(view, 19),
                 (QList<TileKey>{{2, 1, 1}, {2, 2, 1}, {2, 1, 2}, {2, 2, 2}}));
        QCOMPARE(TileGrid::screenRect({2, 1, 1}, view), QRectF(0, 0, 256, 256));
        // A little further in: still zoom 2, tiles drawn larger.
        view.scale = WebMercator::scaleForZoom(2.4);
        QCOMPARE(TileGrid::zoomFor(view.scale, 19), 2);
        // Each level doubles the size, so at 2.4 a tile of level 2 is about 256 x 2^0.4 = 338
        // pixels wide.
        QVERIFY(TileGrid::screenRect({2, 1, 1}, view).width() > 256);
        // Past the half-way point: zoom 3, the tiles that cover the middle.
        view.scale = WebMercator::scaleForZoom(2.6);
        const QList<TileKey> z3 = TileGrid::visibleTiles(view, 19);
        QVERIFY(!z3.isEmpty());
        for (const TileKey& key : z3) {
            QCOMPARE(key.z, 3);
            // At 2.6 a level 3 tile is about 194 pixels wide, so the view reaches 1.3 tiles either
            // side of the middle line at 4: from 2.7 to 5.3, which is columns 2 to 5.
            QVERIFY(key.x >= 2 && key.x <= 5 && key.y >= 2 && key.y <= 5);
        }
        // The world's edge: no columns or rows outside the scheme.
        view.center = QPointF(0, 0);
        // With the corner of the world at its centre, three quarters of the view lie outside the
        // map and would give negative keys if they were not cut off.
        for (const TileKey& key : TileGrid::visibleTiles(view, 19)) {
            QVERIFY(key.x >= 0 && key.y >= 0);
        }
    }

    void tilesFarFromTheLevelAreReleased() {
        TileCache cache;
        for (const int z : {2, 3, 4, 5, 6}) {
            cache.insert({z, 0, 0}, tileImage());
        }
        // With level 4 showing, one level either side is kept, so 2 and 6 go.
        cache.showing({{4, 0, 0}}, 4, 1);
        QList<TileKey> kept = cache.keys();
        // The test does not rely on the order of keys(). Each level occurs once here, so sorting
        // by z alone gives a fixed order.
        std::sort(kept.begin(), kept.end(), [](auto& a, auto& b) { return a.z < b.z; });
        QCOMPARE(kept, (QList<TileKey>{{3, 0, 0}, {4, 0, 0}, {5, 0, 0}}));
    }

    // Past its bound in bytes the cache lets the oldest tiles go, never
    // one the view shows.
    void memoryStaysBoundedButShownTilesStay() {
        const qsizetype tileBytes = tileImage().sizeInBytes();
        // Room for four tiles: the shown one and three others. Inserting x = 4 is thus the first
        // time something must go, and that is x = 1, the oldest tile not shown.
        TileCache cache(4 * tileBytes);
        cache.insert({8, 0, 0}, tileImage());
        cache.showing({{8, 0, 0}}, 8, 1);
        for (int x = 1; x <= 40; ++x) {
            cache.insert({8, x, 0}, tileImage());
            // Checked after each insert, so the bound may not be passed even between two of them.
            QVERIFY(cache.bytes() <= 4 * tileBytes);
        }
        QVERIFY(cache.contains({8, 0, 0}));
        QVERIFY(cache.contains({8, 40, 0}));
        QVERIFY(!cache.contains({8, 1, 0}));
    }

    // Tiles load a few at a time, in the order asked; one that is not an
    // image is reported and never asked for again.
    void requestsAreBoundedAndABadTileStaysEmpty() {
        ScriptedWebHost host;
        QVERIFY(host.listen());
        QList<TileKey> wanted;
        for (int x = 0; x < 10; ++x) {
            wanted.append({4, x, 5});
            host.hold(tilePath(wanted.last()));
        }
        TileFetcher fetcher;
        fetcher.setUserAgent("BrizzolanTest/1");
        fetcher.setUrlTemplate(host.url().toString() + "tiles/{z}/{x}/{y}.png");
        QSignalSpy loaded(&fetcher, &TileFetcher::tileLoaded);
        QSignalSpy failed(&fetcher, &TileFetcher::tileFailed);
        fetcher.want(wanted);
        QTRY_COMPARE(host.requests.size(), TileFetcher::maxRequests);
        // Reaching the limit is not enough: the wait gives a further request time to show up if
        // the fetcher does not hold the rest back.
        QTest::qWait(100);
        QCOMPARE(host.requests.size(), TileFetcher::maxRequests);
        QCOMPARE(host.requests.first().path, tilePath(wanted.first()));

        const QByteArray blue = pngTile(Qt::blue);
        for (int i = 0; i < wanted.size(); ++i) {
            const ScriptedWebHost::Answer answer{200, i == 0 ? "<html>not a tile</html>" : blue};
            // Some of these requests are already waiting at the host and others are still queued
            // in the fetcher, so each path gets its answer both as a script and as a release.
            host.script(tilePath(wanted.at(i)), answer);
            host.release(tilePath(wanted.at(i)), answer);
        }
        // Waits for the sum because the bad tile and the good ones may finish in any order.
        QTRY_COMPARE(loaded.size() + failed.size(), wanted.size());
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().value<TileKey>(), wanted.first());
        QCOMPARE(loaded.first().at(1).value<QImage>().pixelColor(10, 10), QColor(Qt::blue));

        const qsizetype asked = host.requests.size();
        // Wanting the bad tile again must neither reach the host nor leave the fetcher busy.
        fetcher.want({wanted.first()});
        QTest::qWait(100);
        QCOMPARE(host.requests.size(), asked);
        QCOMPARE(fetcher.loading(), 0);
    }

    // A view that moves on drops the tiles it no longer needs from the queue.
    void tilesNoLongerWantedLeaveTheQueue() {
        ScriptedWebHost host;
        QVERIFY(host.listen());
        QList<TileKey> first;
        for (int x = 0; x < 10; ++x) {
            first.append({4, x, 1});
            host.hold(tilePath(first.last()));
        }
        TileFetcher fetcher;
        fetcher.setUrlTemplate(host.url().toString() + "tiles/{z}/{x}/{y}.png");
        fetcher.want(first);
        QTRY_COMPARE(host.requests.size(), TileFetcher::maxRequests);
        const TileKey later{5, 0, 0};
        host.script(tilePath(later), {200, pngTile(Qt::green)});
        fetcher.want({later});
        // The new list replaces the old one and its single tile starts at once, although the held
        // requests had taken every slot: they are given up to make room.
        QCOMPARE(fetcher.queued(), 0);
        QTRY_COMPARE(host.requests.last().path, tilePath(later));
        // The first requests are never answered, so the count can reach 0 only because the fetcher
        // no longer waits for them.
        QTRY_COMPARE(fetcher.loading(), 0);
        // The one extra request is the later tile; none of the tiles left in the old queue was
        // asked for.
        QCOMPARE(host.requests.size(), TileFetcher::maxRequests + 1);
    }
};

QTEST_MAIN(TestTileMap)
#include "tst_tilemap.moc"
