/*
 * Checks the life of an uploaded picture on the dev host: posted, accepted or refused, served
 * under pics/, shown by an account, and dropped when replaced or when the store is full. An
 * upload's answer is parsed into variables, turned into a picture address, given to an account
 * through updateuser.php, and then requested to see whether it is still there. The stack and its
 * data folder are shared and not reset, so pictures and account settings from one test are still
 * present in the next. The two accounts are seeded at start.
 */
#include "support/DevStack.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImageWriter>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {
// The environment variable must name the source folder. A file that cannot be read gives an empty
// array, which initTestCase rejects before the tests divide by its size.
QByteArray face() {
    QFile file(qEnvironmentVariable("BRIZZOLAN_SOURCE_DIR") + "/tests/pictures/face.jpg");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray encoded(QSize size, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is passed explicitly because a buffer has no file suffix to tell it.
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// The upload as the app sends it; the answer's variables, empty when no
// 200 answer came.
QUrlQuery upload(const DevStack& stack, const QByteArray& body) {
    QNetworkAccessManager network;
    QNetworkRequest request(stack.webUrl().resolved(QUrl("moderate.php")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
    QNetworkReply* reply = network.post(request, body);
    // The post is asynchronous; this local loop runs until the reply has finished, which makes the
    // upload a blocking call.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Deletion waits for a later pass of an event loop, so the reply can still be read below.
    reply->deleteLater();
    // Without any HTTP answer the attribute is invalid and converts to 0, so a failed connection
    // also ends here.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        return {};
    }
    return QUrlQuery(QString::fromLatin1(reply->readAll()));
}
} // namespace

class TestPictures : public QObject {
    Q_OBJECT

    static constexpr qint64 keptBytes = 1024 * 1024;
    // Declared before the stack so that it is destroyed after it: the folder must outlive the host
    // that uses it.
    QTemporaryDir m_data;
    std::unique_ptr<DevStack> m_stack;

    QStringList stackArguments() const {
        // Used for the first start and for the restart, so both get the same folder and accounts.
        // The 1 megabyte given here must agree with keptBytes, 1048576.
        return {"--no-media",
                "--data-dir",
                m_data.path(),
                "--picture-megabytes",
                "1",
                "--seed-account",
                "one@brizzolan.test:pass-one1:@Picture1:female",
                "--seed-account",
                "two@brizzolan.test:pass-two2:@Picture2:male"};
    }
    static QString pictureUrl(const QUrlQuery& answer) {
        // A refused or failed upload gives an empty string, which the callers can look for.
        if (answer.queryItemValue("validpic") != "1")
            return {};
        return "http://" + answer.queryItemValue("base") + '/' + answer.queryItemValue("filename");
    }
    bool setPicture(const QString& name, const QString& url) const {
        return m_stack
                   ->postForm("updateuser.php",
                              {{"user_name", name}, {"user_picurl", url}, {"user_likes", "0"}})
                   .body == "OK";
    }
    int served(const QString& url) const { return m_stack->get(QUrl(url).path().mid(1)).status; }

private slots:
    void initTestCase() {
        m_stack = std::make_unique<DevStack>(stackArguments());
        QVERIFY2(m_stack->start(), qPrintable(m_stack->errorString()));
        QVERIFY(!face().isEmpty());
    }

    void refused_data() {
        QTest::addColumn<QByteArray>("body");
        const QByteArray jpeg = face();
        QTest::newRow("cut off") << jpeg.left(jpeg.size() / 2);
        // A JPEG's start and end markers with no picture between them.
        QTest::newRow("end marker only") << QByteArray("\xFF\xD8\xFF\xD9", 4);
        QTest::newRow("png") << encoded({64, 64}, "png");
        // Text that reads like the host's own accepting answer.
        QTest::newRow("text") << QByteArray("validpic=1");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("too wide") << encoded({5000, 8}, "jpeg");
    }
    void refused() {
        QFETCH(QByteArray, body);
        const QUrlQuery answer = upload(*m_stack, body);
        // An upload that got no 200 answer has no such variable at all, so comparing with 0 tells
        // a refusal from a failed request.
        QCOMPARE(answer.queryItemValue("validpic"), "0");
        QVERIFY(!answer.hasQueryItem("filename"));
    }

    void acceptedAndServed() {
        const QByteArray jpeg = face();
        const QUrlQuery first = upload(*m_stack, jpeg);
        const QUrlQuery second = upload(*m_stack, jpeg);
        QCOMPARE(first.queryItemValue("validpic"), "1");
        QCOMPARE(first.queryItemValue("base"),
                 QString("127.0.0.1:%1/pics").arg(m_stack->webUrl().port()));
        const QString name = first.queryItemValue("filename");
        QVERIFY2(QRegularExpression("^[0-9a-f]{32}\\.jpg$").match(name).hasMatch(),
                 qPrintable(name));
        // Every upload gets a name of its own.
        QVERIFY(second.queryItemValue("filename") != name);

        const DevStack::Reply served = m_stack->get("pics/" + name);
        QCOMPARE(served.status, 200);
        QCOMPARE(served.contentType, "image/jpeg");
        // Byte for byte what was uploaded: the picture is not encoded again.
        QCOMPARE(served.body, jpeg);
        // A name of the right form that was not handed out.
        QCOMPARE(m_stack->get("pics/0123456789abcdef0123456789abcdef.jpg").status, 404);

        // The same data folder serves the picture after a restart.
        QVERIFY(m_stack->stop());
        m_stack = std::make_unique<DevStack>(stackArguments());
        QVERIFY2(m_stack->start(), qPrintable(m_stack->errorString()));
        // Asked for by file name, not by the earlier address, so the check does not depend on the
        // port staying the same.
        QCOMPARE(m_stack->get("pics/" + name).body, jpeg);
    }

    // An account keeps one current picture: the one it showed before goes
    // when updateuser.php names another, unless another account shows it.
    void earlierPictureOfAnAccountGoes() {
        const QString first = pictureUrl(upload(*m_stack, face()));
        const QString second = pictureUrl(upload(*m_stack, face()));
        QVERIFY(setPicture("@Picture1", first));
        QVERIFY(setPicture("@Picture2", first));
        QVERIFY(setPicture("@Picture1", second));
        // The first account has moved on, but the second still shows this picture. It goes only
        // after the second moves too.
        QCOMPARE(served(first), 200);
        QVERIFY(setPicture("@Picture2", second));
        QCOMPARE(served(first), 404);
        QCOMPARE(served(second), 200);
    }

    // Past the bound the oldest pictures no account shows go first; a
    // shown picture stays however old.
    void keptPicturesStayWithinTheBound() {
        const QString shown = pictureUrl(upload(*m_stack, face()));
        QVERIFY(setPicture("@Picture1", shown));
        QStringList later;
        // How many pictures of this size fit, rounded down. With 100000 bytes each, 1048576 /
        // 100000 gives 10, so the loop uploads 15 and the bound is certainly passed.
        const int fitting = int(keptBytes / face().size());
        for (int i = 0; i < fitting + 5; ++i)
            later << pictureUrl(upload(*m_stack, face()));
        // An empty entry would mean that an upload was refused, and the checks on first and last
        // would then prove nothing.
        QVERIFY(!later.contains(QString()));
        // Older than each picture in the loop, yet kept because an account shows it.
        QCOMPARE(served(shown), 200);
        QCOMPARE(served(later.first()), 404);
        QCOMPARE(served(later.last()), 200);
        qint64 held = 0;
        for (const QFileInfo& file : QDir(m_data.path() + "/pics").entryInfoList(QDir::Files))
            held += file.size();
        QVERIFY2(held <= keptBytes, qPrintable(QString::number(held)));
    }

    void guestPictureIsServed() {
        const DevStack::Reply served = m_stack->get("pics/guest.png");
        QCOMPARE(served.status, 200);
        QCOMPARE(served.contentType, "image/png");
        QVERIFY(!QImage::fromData(served.body, "png").isNull());
    }

    void closingRequestIsAnsweredThenClosed() {
        // A plain socket, because a network access manager would hide when the connection closes.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(m_stack->webUrl().port()));
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET /check.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        // The test does not close the socket itself, so reaching this state means the host did.
        // What was received stays readable afterwards.
        QVERIFY(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; },
                                5000));
        const QByteArray answer = socket.readAll();
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
        // Header names are case-insensitive, hence the lowering.
        QVERIFY(answer.toLower().contains("connection: close"));
    }
};

// QImage and its readers need no GUI application, so these tests run without a display.
QTEST_GUILESS_MAIN(TestPictures)
#include "tst_pictures.moc"
