/*
 * Checks that the pictures and sounds built into the program can be found and read. EmbeddedAssets
 * is read through its meta-object, property by property, and each URL is followed to a picture
 * that must load. AssetPath is tested both ways: shipped paths under assets/ must lead to a
 * readable resource, and other paths must give an empty URL and an empty file path.
 */
#include "AssetPath.h"
#include "EmbeddedAssets.h"

#include <QFile>
#include <QImage>
#include <QMetaProperty>
#include <QTest>

class TestEmbeddedAssets : public QObject {
    Q_OBJECT

    static QImage load(const QUrl& url) {
        // QImage reads a resource by its ":/" path and not by a qrc URL, so
        // "qrc:/embedded/hot.png" becomes ":/embedded/hot.png". A URL of another scheme gives a
        // null image, which the caller counts as a failure.
        return url.scheme() == QLatin1String("qrc") ? QImage(QLatin1Char(':') + url.path())
                                                    : QImage();
    }

private slots:
    void everyTextureShowsItsPicture_data() {
        QTest::addColumn<QString>("texture");
        QTest::addColumn<QString>("picture");
        const QList<std::pair<const char*, const char*>> table = {
            {"grayIconTexture", "rooms_defaultgray"},
            {"hotIconTexture", "hot"},
            {"chatIconTexture", "chat"},
            {"chatIconTextureS", "chat_selected"},
            {"usersIconTexture", "users"},
            {"usersIconSTexture", "users_selected"},
            {"roomIconTexture", "rooms"},
            {"roomIconSTexture", "rooms_selected"},
            {"settingsIconTexture", "settings"},
            {"camIconTexture", "video"},
            {"camIconSTexture", "live"},
            {"livecamTexture", "live"},
            {"sendButtonTexture", "send"},
            {"redxTexture", "redx"},
            {"maleIconTexture", "male"},
            {"femaleIconTexture", "female"},
            {"browseIconTexture", "browse_native"},
            {"picCamIconTexture", "camera_native"},
            {"heartIconTexture", "like"},
            {"searchIconTexture", "search"},
        };
        for (const auto& [texture, picture] : table) {
            // The property name is also the name of the test row, so a failure tells which texture
            // is wrong.
            QTest::newRow(texture) << texture << picture;
        }
    }

    void everyTextureShowsItsPicture() {
        QFETCH(QString, texture);
        QFETCH(QString, picture);
        EmbeddedAssets assets;
        const QMetaObject* meta = assets.metaObject();
        // The lookup by name gives -1 for a property that does not exist, so a renamed texture
        // fails here and not when a screen asks for it.
        const int index = meta->indexOfProperty(qPrintable(texture));
        QVERIFY2(index >= 0, "no such texture");
        const QMetaProperty property = meta->property(index);
        // A constant property needs no change signal: bindings may read it once and keep the
        // value.
        QVERIFY(property.isConstant());
        const QUrl url = property.read(&assets).toUrl();
        QCOMPARE(url, QUrl("qrc:/embedded/" + picture + ".png"));
        const QImage image = load(url);
        QVERIFY2(!image.isNull(), qPrintable(url.toString()));
        QCOMPARE(image.size(), QSize(96, 96));
    }

    void broadcastingMarkerIsTheCameraTabPicture() {
        QCOMPARE(EmbeddedAssets::camIconSTexture(), EmbeddedAssets::livecamTexture());
        QVERIFY(EmbeddedAssets::camIconSTexture() != EmbeddedAssets::camIconTexture());
    }

    void shippedFilesResolve_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("image");
        QTest::newRow("login background") << "assets/images/bg2.png" << true;
        QTest::newRow("chat background") << "assets/images/chat-bg2.png" << true;
        QTest::newRow("flag") << "assets/flags/it.png" << true;
        QTest::newRow("sound") << "assets/sounds/pm.mp3" << false;
        QTest::newRow("call sound") << "assets/sounds/rejectedcall.mp3" << false;
    }

    void shippedFilesResolve() {
        QFETCH(QString, path);
        QFETCH(bool, image);
        QCOMPARE(AssetPath::url(path), QUrl("qrc:/" + path));
        QFile file(AssetPath::filePath(path));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        QVERIFY(file.size() > 0);
        // Sounds are only opened and checked for content; pictures must decode as well.
        if (image) {
            QVERIFY(!QImage(AssetPath::filePath(path)).isNull());
        }
    }

    // Country codes and such come from servers: nothing outside assets/.
    void otherPathsResolveToNothing_data() {
        QTest::addColumn<QString>("path");
        // This path begins with "assets/", so a test of the beginning alone would let it through.
        QTest::newRow("parent folder") << "assets/flags/../../locales/en.xml";
        QTest::newRow("absolute") << "/etc/passwd";
        QTest::newRow("resource root") << ":/locales/en.xml";
        QTest::newRow("scheme") << "qrc:/assets/images/bg2.png";
        QTest::newRow("outside assets") << "locales/en.xml";
        // This is what a flag path turns into when the country code is empty.
        QTest::newRow("empty code") << "assets/flags/.png";
        QTest::newRow("space") << "assets/flags/i t.png";
        QTest::newRow("empty") << "";
    }

    void otherPathsResolveToNothing() {
        QFETCH(QString, path);
        QVERIFY(AssetPath::url(path).isEmpty());
        QVERIFY(AssetPath::filePath(path).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestEmbeddedAssets)
#include "tst_embedded_assets.moc"
