/*
 * Checks what StoredDeviceId makes of the file "device-id" in its folder: usable text is kept, and
 * anything else gives way to a new UUID. The tests put a file, or nothing, into a temporary folder
 * and build a StoredDeviceId on it; where an id is made, a second object on the same folder must
 * give the same one.
 */
#include "DeviceId.h"
#include "support/OddFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

class TestDeviceId : public QObject {
    Q_OBJECT

    static QString idPath(const QTemporaryDir& dir) { return dir.filePath("device-id"); }
    static bool write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    static bool isFreshId(const QString& id) { return !QUuid::fromString(id).isNull(); }

private slots:
    void firstStartMakesAnIdThatStays() {
        QTemporaryDir dir;
        const QString id = StoredDeviceId(dir.path()).id();
        QVERIFY(isFreshId(id));
        QCOMPARE(StoredDeviceId(dir.path()).id(), id);
    }

    void handWrittenIdIsKept() {
        QTemporaryDir dir;
        QVERIFY(write(idPath(dir), "my-phone_01\n"));
        // The text need not be a UUID to be kept, and the line end is not part of the id.
        QCOMPARE(StoredDeviceId(dir.path()).id(), QString("my-phone_01"));
    }

    void damagedIdIsReplaced_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("NUL bytes") << QByteArray(36, '\0');
        QTest::newRow("random bytes") << QByteArray::fromHex("9f00ff10e2c8a1207f0d");
        QTest::newRow("address text") << QByteArray("127.0.0.1");
        QTest::newRow("longer than an id") << QByteArray(65, 'a');
        QTest::newRow("several lines") << QByteArray("abc\ndef");
    }
    void damagedIdIsReplaced() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QVERIFY(write(idPath(dir), content));
        const QString id = StoredDeviceId(dir.path()).id();
        QVERIFY2(isFreshId(id), qPrintable(id));
        QCOMPARE(StoredDeviceId(dir.path()).id(), id);
    }

    void oddFileIsReplaced_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "fifo";
        QTest::newRow("link to /dev/zero") << "zero";
        QTest::newRow("folder") << "folder";
        QTest::newRow("300 MB file") << "huge";
    }
    void oddFileIsReplaced() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QVERIFY(makeOddFile(kind, idPath(dir)));
        const QString id = StoredDeviceId(dir.path()).id();
        QVERIFY2(isFreshId(id), qPrintable(id));
        QCOMPARE(StoredDeviceId(dir.path()).id(), id);
        // The replaced entry leaves exactly one entry under this name pattern. QDir::System is
        // needed because QDir lists pipes and device files only when asked to.
        QCOMPARE(QDir(dir.path())
                     .entryList({"device-id.unreadable-*"}, QDir::AllEntries | QDir::System)
                     .size(),
                 1);
    }
};

QTEST_GUILESS_MAIN(TestDeviceId)
#include "tst_device_id.moc"
