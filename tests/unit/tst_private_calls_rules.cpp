/*
 * Checks two functions by their results alone: generated identifiers are held to a pattern and
 * counted over many draws, and a picture address comes back either unchanged or replaced by the
 * guest picture.
 */
#include "AssetPath.h"
#include "PrivateCalls.h"
#include "UserPicture.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

// The rules of private calls that need no server: the private room
// identifier, and which picture addresses of other users the user pop-up and
// the incoming call dialog fetch.
class TestPrivateCallsRules : public QObject {
    Q_OBJECT

private slots:
    void privateRoomIdentifiersHaveTheirFormAndUseEveryCharacter() {
        static const QRegularExpression form(QStringLiteral("^P2P_[a-z0-9]{20}$"));
        QSet<QChar> seen;
        QSet<QString> ids;
        // 2000 identifiers of 20 characters make 40,000 draws from 36 characters, over 1,100 for
        // each, so one that never turns up is not bad luck.
        for (int i = 0; i < 2000; ++i) {
            const QString id = PrivateCalls::generateRandomString();
            QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
            // Skips the prefix, whose capital P and underscore would raise the count of distinct
            // characters above 36.
            for (const QChar c : id.mid(4)) {
                seen.insert(c);
            }
            ids.insert(id);
        }
        QCOMPARE(seen.size(), 36);
        QCOMPARE(ids.size(), 2000);
    }

    void onlyWebPicturesAreFetched_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("fetched");
        QTest::newRow("http") << "http://127.0.0.1:8480/pics/guest.png" << true;
        QTest::newRow("https") << "https://pics.example/u/1.jpg" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("app resource") << "qrc:/qt/qml/Brizzolan/qml/AppWindow.qml" << false;
        QTest::newRow("image provider") << "image://rounded/ff0000" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        // The scheme is an accepted one here, so it is the missing host that gets the address
        // refused.
        QTest::newRow("no host") << "http:///pics/guest.png" << false;
        QTest::newRow("relative") << "pics/guest.png" << false;
    }

    void onlyWebPicturesAreFetched() {
        QFETCH(QString, address);
        QFETCH(bool, fetched);
        const QUrl url = UserPicture::source(address);
        // A refused address gives the guest picture's URL, not an empty one.
        QCOMPARE(url, fetched ? QUrl(address)
                              : AssetPath::url(QString::fromLatin1(UserPicture::guestPicture)));
    }
};

QTEST_GUILESS_MAIN(TestPrivateCallsRules)
#include "tst_private_calls_rules.moc"
