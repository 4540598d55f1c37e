/*
 * Sends user updates to a scripted web host on this machine and checks what arrives there. A data
 * row holds a record and the form fields expected from it; the test sends the record, waits for
 * the one request and compares method, path, content type and decoded body.
 */
#include "FormAnswer.h"
#include "ScriptedWebHost.h"
#include "UserUpdate.h"

#include <QNetworkAccessManager>
#include <QTest>

// The user update request: where it goes and the three values it carries.
class TestUserUpdate : public QObject {
    Q_OBJECT

private slots:
    void fields_data() {
        QTest::addColumn<ConnectRecord>("record");
        QTest::addColumn<FormVariables>("sent");
        // One record serves both rows: the table takes a copy as the row is added, so later
        // changes leave the first row alone.
        ConnectRecord record;
        record.UserName = "@Maria";
        // The space, & and + would be misread in a form body unless escaped.
        record.myPicURL = "http://127.0.0.1:9/pics/a b.jpg?x=1&y=+";
        record.likes = 7;
        QTest::newRow("signed-in user")
            << record
            << FormVariables{{"user_name", "@Maria"},
                             {"user_picurl", "http://127.0.0.1:9/pics/a b.jpg?x=1&y=+"},
                             {"user_likes", "7"}};
        // An unset count is sent as 0, not left out.
        record.likes.reset();
        record.UserName = "maria1234";
        QTest::newRow("like count unset")
            << record
            << FormVariables{{"user_name", "maria1234"},
                             {"user_picurl", "http://127.0.0.1:9/pics/a b.jpg?x=1&y=+"},
                             {"user_likes", "0"}};
    }

    void fields() {
        QFETCH(ConnectRecord, record);
        QFETCH(FormVariables, sent);
        ScriptedWebHost host;
        QVERIFY(host.listen());
        host.script("updateuser.php", {200, "OK"});
        QNetworkAccessManager network;
        UserUpdate::send(&network, host.url().toString(), record);
        // The request needs the event loop to travel. If none comes, the macro leaves the test
        // before first() is called on an empty list.
        QTRY_COMPARE(host.requests.size(), 1);
        const ScriptedWebHost::Request& request = host.requests.first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QString("updateuser.php"));
        QCOMPARE(request.contentType, QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(decodeFormAnswer(request.body), sent);
    }
};

QTEST_MAIN(TestUserUpdate)
#include "tst_user_update.moc"
