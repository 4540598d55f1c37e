/*
 * Runs the in-app share sheet with an opener that records addresses instead of opening them. Each
 * test shares a title and a message, leaves the sheet by one of two ways, copy() or openWith(),
 * then checks that it has closed and what came out: clipboard text in one case, a mailto address
 * in the other.
 */
#include "ShareSheet.h"
#include "UrlOpener.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

// The desktop share sheet: what it shows, the copy, and the mail it opens.
class TestShareSheet : public QObject {
    Q_OBJECT

private slots:
    void copyPutsTheMessageOnTheClipboard() {
        RecordingUrlOpener opener;
        InAppShareSheet sheet(&opener);
        QSignalSpy changed(&sheet, &InAppShareSheet::changed);
        sheet.share("Meet new friends!", "Meet new friends! \u2665 http://x/get");
        QVERIFY(sheet.isOpen());
        QCOMPARE(sheet.title(), QString("Meet new friends!"));
        QCOMPARE(changed.size(), 1);

        sheet.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString("Meet new friends! \u2665 http://x/get"));
        // A copy closes the sheet without handing an address to the opener.
        QVERIFY(!sheet.isOpen());
        QVERIFY(opener.opened.isEmpty());
    }

    // Texts with the mail address's own separators stay whole, and add no
    // fields to the mail.
    void mailCarriesTitleAndMessage_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("share message") << "Meet new friends!"
                                       << "Meet new friends! \u2665 http://x/get?a=1&b=2";
        QTest::newRow("separators") << "a&cc=x@y.z"
                                    << "50% off #1 & bcc=spy@y.z+more";
    }

    void mailCarriesTitleAndMessage() {
        QFETCH(QString, title);
        QFETCH(QString, message);
        RecordingUrlOpener opener;
        InAppShareSheet sheet(&opener);
        sheet.share(title, message);
        sheet.openWith();
        QVERIFY(!sheet.isOpen());
        QCOMPARE(opener.opened.size(), 1);
        const QUrl mail = opener.opened.first();
        QCOMPARE(mail.scheme(), QString("mailto"));
        // The path of a mailto address is where the receiver would stand; the sheet names none.
        QVERIFY(mail.path().isEmpty());
        const QUrlQuery query(mail);
        QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 2);
        QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), title);
        QCOMPARE(query.queryItemValue("body", QUrl::FullyDecoded), message);
    }
};

// The clipboard needs the QGuiApplication that this macro creates when Qt Gui is in use.
QTEST_MAIN(TestShareSheet)
#include "tst_share_sheet.moc"
