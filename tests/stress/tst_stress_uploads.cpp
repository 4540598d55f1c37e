// Picture uploads in a flood, each one a picture the host must decode to
// check: the messaging server shares the web host's event loop, so a user
// of the same stack must keep chatting and a newcomer must still get in,
// and the kept pictures stay within the folder's bound.
#include "ChatProbe.h"
#include "RawHttp.h"
#include "support/DevStack.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {
constexpr int keptMegabytes = 4;

// Noise decodes slowly and compresses badly: about a megabyte, tens of
// milliseconds of decoding each.
QByteArray heavyJpeg() {
    QImage image(1400, 1400, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = random.generate() | 0xFF000000u;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(60);
    writer.write(image);
    return bytes;
}

qint64 folderBytes(const QString& path) {
    qint64 total = 0;
    for (const QFileInfo& file : QDir(path).entryInfoList(QDir::Files))
        total += file.size();
    return total;
}
} // namespace

class TestStressUploads : public QObject {
    Q_OBJECT

private slots:
    void uploadFloodLeavesTheChatAnswering() {
        QTemporaryDir data;
        DevStack stack(QStringList{"--no-media", "--data-dir", data.path(), "--picture-megabytes",
                                   QString::number(keptMegabytes)});
        QVERIFY2(stack.start(), qPrintable(stack.errorString()));
        const QString lobby = stack.rtmpUrl().toString() + "chat/lobby";
        ChatProbe chatter;
        QVERIFY(chatter.enter(lobby, "@probe01"));

        const QByteArray jpeg = heavyJpeg();
        const QByteArray upload = "POST /moderate.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                                  "application/octet-stream\r\nContent-Length: " +
                                  QByteArray::number(jpeg.size()) + "\r\n\r\n" + jpeg;
        constexpr int uploaders = 40;
        constexpr int uploadsEach = 5;
        std::vector<std::unique_ptr<RawHttp>> clients;
        std::vector<int> answers(uploaders, 0);
        int accepted = 0;
        int busy = 0;
        for (int i = 0; i < uploaders; ++i) {
            clients.push_back(std::make_unique<RawHttp>(quint16(stack.webUrl().port())));
            RawHttp& http = *clients.back();
            QObject::connect(&http.socket(), &QTcpSocket::readyRead, [&, i] {
                // Each answer is a short body after its head; count status lines.
                for (;;) {
                    const qsizetype end = http.received().indexOf("\r\n\r\n");
                    if (end < 0 || !http.answered())
                        return;
                    const int status = http.status();
                    const QByteArray body = http.body();
                    if (status == 200 && body.startsWith("validpic=1"))
                        ++accepted;
                    else if (status == 503)
                        ++busy;
                    http.forget(http.received().size());
                    if (++answers[i] < uploadsEach)
                        http.send(upload);
                }
            });
            http.send(upload);
        }

        // A newcomer enters while the uploads wait to be checked.
        QTest::qWait(200);
        QElapsedTimer clock;
        clock.start();
        ChatClient newcomer;
        QVERIFY(newcomer.enter(lobby, connectRecord("@newcomer1", "newcomer-device")));
        qInfo("a join during the flood took %lld ms", clock.elapsed());

        QVERIFY(QTest::qWaitFor(
            [&] {
                return std::all_of(answers.cbegin(), answers.cend(),
                                   [](int n) { return n == uploadsEach; });
            },
            120000));
        QVERIFY(chatter.finish());
        qInfo("%d uploads: %d kept, %d refused as busy; chat lines back in %lld ms at worst",
              uploaders * uploadsEach, accepted, busy, chatter.worstMs());
        QVERIFY(chatter.isConnected());
        QCOMPARE(chatter.answered(), chatter.said());
        QVERIFY(accepted > 0);
        QCOMPARE(accepted + busy, uploaders * uploadsEach);
        const qint64 kept = folderBytes(data.path() + "/pics");
        qInfo("%lld KiB of pictures kept", kept / 1024);
        QVERIFY2(kept <= qint64(keptMegabytes) * 1024 * 1024, qPrintable(QString::number(kept)));
        QVERIFY(stack.stop());
    }
};

QTEST_GUILESS_MAIN(TestStressUploads)
#include "tst_stress_uploads.moc"
