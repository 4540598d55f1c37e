#include "Amf3.h"
#include "MemoryCredentialStore.h"
#include "ProfileManager.h"
#include "support/OddFiles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using rtmp::AmfObject;
using rtmp::AmfValue;

class TestProfile : public QObject {
    Q_OBJECT

    QByteArray fileBytes(const ProfileManager& profiles) {
        QFile file(profiles.filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void missingFileIsAnEmptyProfile() {
        QTemporaryDir dir;
        ProfileManager profiles(dir.path() + "/not-yet", nullptr);
        QVERIFY(profiles.loadProfile().members.isEmpty());
        QVERIFY(!QFile::exists(profiles.filePath()));
        QCOMPARE(QFileInfo(profiles.filePath()).fileName(), QString("BrizzolanMee1020"));
    }

    void roundTripKeepsEveryKeyWithItsType() {
        QTemporaryDir dir;
        MemoryCredentialStore credentials;
        ProfileManager profiles(dir.path(), &credentials);
        AmfObject profile;
        profile.set("agreement", true);
        profile.set("soundsOn", false);
        profile.set("myColor", int(0xFF9900));
        profile.set("authUser", true);
        profile.set("UserName", QString::fromUtf8("Zoë"));
        profile.set("myCountry", "Italy");
        profile.set("myCountryCode", "IT");
        profiles.saveProfile(profile);

        const AmfObject loaded = profiles.loadProfile();
        QVERIFY(loaded == profile);
        QCOMPARE(loaded.value("myColor").type(), AmfValue::Type::Integer);
        QCOMPARE(quint32(loaded.value("myColor").toNumber()), 0xFF9900u);
        QCOMPARE(loaded.value("soundsOn").type(), AmfValue::Type::Boolean);
        // The file is one AMF3 object, readable by any AMF3 reader.
        const auto raw = rtmp::amf3::decode(fileBytes(profiles));
        QVERIFY(raw && raw->isObject());
    }

    void lastSaveWinsForEveryKey() {
        QTemporaryDir dir;
        ProfileManager profiles(dir.path(), nullptr);
        AmfObject older = profiles.loadProfile();
        AmfObject newer = profiles.loadProfile();
        newer.set("soundsOn", true);
        profiles.saveProfile(newer);
        older.set("acceptCalls", true);
        profiles.saveProfile(older);
        const AmfObject loaded = profiles.loadProfile();
        QVERIFY(!loaded.contains("soundsOn"));
        QVERIFY(loaded.value("acceptCalls").toBool());
    }

    // A reader that opened the old file before a save still sees the old
    // file whole: the save wrote a new file and renamed it over the old one
    // instead of emptying and rewriting it in place.
    void saveReplacesTheFileInsteadOfRewritingIt() {
        QTemporaryDir dir;
        ProfileManager profiles(dir.path(), nullptr);
        AmfObject first;
        first.set("UserName", "first");
        profiles.saveProfile(first);
        const QByteArray before = fileBytes(profiles);

        QFile heldOpen(profiles.filePath());
        QVERIFY(heldOpen.open(QIODevice::ReadOnly));
        AmfObject second;
        second.set("UserName", QString(500, QLatin1Char('x')));
        profiles.saveProfile(second);

        QCOMPARE(heldOpen.readAll(), before);
        QCOMPARE(profiles.loadProfile().value("UserName").toString().size(), 500);
        const QStringList leftovers = QDir(dir.path()).entryList(QDir::Files);
        QCOMPARE(leftovers, QStringList{"BrizzolanMee1020"});
    }

    void unreadableFileIsKeptAside_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("garbage") << QByteArray("not amf at all");
        QTest::newRow("cut in half") << rtmp::amf3::encode(AmfValue([] {
                                            AmfObject o;
                                            o.set("agreement", true);
                                            o.set("UserName", "someone");
                                            return o;
                                        }()))
                                            .left(12);
        QTest::newRow("not an object") << rtmp::amf3::encode(AmfValue("text"));
        QTest::newRow("huge claimed length") << QByteArray::fromHex("0affffff7f");
    }

    void unreadableFileIsKeptAside() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        ProfileManager profiles(dir.path(), nullptr);
        {
            QFile file(profiles.filePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QVERIFY(profiles.loadProfile().members.isEmpty());
        AmfObject fresh;
        fresh.set("showFlags", true);
        profiles.saveProfile(fresh);

        const QStringList aside =
            QDir(dir.path()).entryList({"BrizzolanMee1020.unreadable-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile kept(dir.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), content);
        QVERIFY(profiles.loadProfile().value("showFlags").toBool());
    }

    void oddFileIsSetAside_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "fifo";
        QTest::newRow("link to /dev/zero") << "zero";
        QTest::newRow("folder") << "folder";
        QTest::newRow("larger than a profile can be") << "huge";
    }

    void oddFileIsSetAside() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        ProfileManager profiles(dir.path(), nullptr);
        QVERIFY(makeOddFile(kind, profiles.filePath()));

        QVERIFY(profiles.loadProfile().members.isEmpty());
        QCOMPARE(QDir(dir.path())
                     .entryList({"BrizzolanMee1020.unreadable-*"}, QDir::AllEntries | QDir::System)
                     .size(),
                 1);
        AmfObject fresh;
        fresh.set("showFlags", true);
        profiles.saveProfile(fresh);
        QVERIFY(profiles.loadProfile().value("showFlags").toBool());
    }

    void passwordNeverReachesTheFile() {
        QTemporaryDir dir;
        MemoryCredentialStore credentials;
        ProfileManager profiles(dir.path(), &credentials);
        AmfObject profile;
        profile.set("UserEmail", "a@b.co");
        profile.set("UserPass", "s3cret-Pass");
        profiles.saveProfile(profile);

        QVERIFY(!fileBytes(profiles).contains("s3cret-Pass"));
        QVERIFY(!profiles.loadProfile().contains("UserPass"));
        QCOMPARE(credentials.stored("UserPass"), std::optional<QString>("s3cret-Pass"));
    }

    void passwordIsDroppedWhenNoKeychainAnswers() {
        QTemporaryDir dir;
        MemoryCredentialStore credentials;
        credentials.setAvailable(false);
        ProfileManager profiles(dir.path(), &credentials);
        AmfObject profile;
        profile.set("UserPass", "s3cret-Pass");
        profiles.saveProfile(profile);
        QVERIFY(!fileBytes(profiles).contains("s3cret-Pass"));
        QVERIFY(!credentials.stored("UserPass"));
    }

    void legacyPasswordMovesToTheKeychain() {
        QTemporaryDir dir;
        MemoryCredentialStore credentials;
        ProfileManager profiles(dir.path(), &credentials);
        AmfObject legacy;
        legacy.set("UserEmail", "a@b.co");
        legacy.set("UserPass", "old-secret");
        {
            QFile file(profiles.filePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(rtmp::amf3::encode(AmfValue(legacy)));
        }
        AmfObject loaded = profiles.loadProfile();
        QVERIFY(!loaded.contains("UserPass"));
        QCOMPARE(loaded.value("UserEmail").toString(), QString("a@b.co"));
        QCOMPARE(credentials.stored("UserPass"), std::optional<QString>("old-secret"));

        loaded.set("soundsOn", true);
        profiles.saveProfile(loaded);
        QVERIFY(!fileBytes(profiles).contains("old-secret"));
    }
};

QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
