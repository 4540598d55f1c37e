/*
 * Checks how ProfileManager loads, changes and saves the profile file, and what it does with a
 * file it cannot use. A test that needs a starting file puts it in place before it constructs the
 * manager, then makes changes through update(). Results are read back as raw bytes, as a decoded
 * AMF3 object or through storedProfile, so memory and disk are checked apart. The password takes
 * its own path, through savePassword to the credential store; tests that do not involve it pass a
 * null store.
 */
#include "Amf3.h"
#include "MemoryCredentialStore.h"
#include "ProfileManager.h"
#include "support/OddFiles.h"
#include "support/StoredProfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using rtmp::AmfObject;
using rtmp::AmfValue;

namespace {
// An empty array can mean a file that does not open as well as one without content.
QByteArray fileBytes(const ProfileManager& profiles) {
    QFile file(profiles.filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Decodes the file without going through ProfileManager, so a mistake made alike in its reading
// and writing still shows. Content that is not an AMF3 object gives an object without members.
AmfObject fileObject(const ProfileManager& profiles) {
    const auto value = rtmp::amf3::decode(fileBytes(profiles));
    return value && value->isObject() ? value->toObject() : AmfObject{};
}

// Leaves `content` where the profile file goes, as an earlier run would.
bool writeFile(const QString& dir, const QByteArray& content) {
    // The file is closed when this local object goes out of scope, so the bytes are on disk before
    // a manager looks for them. A short write returns false and stops the test at its setup.
    QFile file(QDir(dir).filePath(ProfileManager::fileName));
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Each value converts to AmfValue on its own, so one row can mix types and can also store a type
// that ProfileManager would not write for that key.
QByteArray encoded(std::initializer_list<std::pair<const char*, AmfValue>> members) {
    AmfObject object;
    for (const auto& [name, value] : members) {
        object.set(name, value);
    }
    return rtmp::amf3::encode(AmfValue(object));
}
} // namespace

class TestProfile : public QObject {
    Q_OBJECT

private slots:
    void missingFileIsAnEmptyProfile() {
        QTemporaryDir dir;
        // The folder does not exist either, and loading a profile must not create the file.
        ProfileManager profiles(dir.path() + "/not-yet", nullptr);
        QVERIFY(profiles.profile() == Profile{});
        QVERIFY(!QFile::exists(profiles.filePath()));
        QCOMPARE(QFileInfo(profiles.filePath()).fileName(), QString("BrizzolanMee1020"));
    }

    void roundTripKeepsEveryKeyWithItsType() {
        QTemporaryDir dir;
        ProfileManager profiles(dir.path(), nullptr);
        // The switches alternate between true and false, so two neighbours swapped in the file
        // would show, and a false has to be stored as a value instead of being left out.
        const Profile all{.agreement = true,
                          .isFlagged = false,
                          .showFlags = true,
                          .soundsOn = false,
                          .acceptCalls = true,
                          .acceptPrivateMessages = false,
                          .myColor = 0xFF9900,
                          .authUser = true,
                          .UserName = QString::fromUtf8("Zoë"),
                          .UserEmail = "zoe@example.org",
                          .myGender = "female",
                          .myCountry = "Italy",
                          .myCountryCode = "IT"};
        profiles.update([&](Profile& p) { p = all; });
        QVERIFY(profiles.profile() == all);
        QVERIFY(storedProfile(profiles) == all);

        // The file is one AMF3 object, readable by any AMF3 reader.
        const AmfObject raw = fileObject(profiles);
        // One member for each field set above; a field added to `all` raises this count.
        QCOMPARE(raw.members.size(), 13);
        QCOMPARE(raw.value("soundsOn").type(), AmfValue::Type::Boolean);
        // 0xFF9900 is 16,750,848, well inside the 29-bit range of an AMF3 integer, so it is not
        // stored as a double.
        QCOMPARE(raw.value("myColor").type(), AmfValue::Type::Integer);
        QCOMPARE(raw.value("myColor").toNumber(), double(0xFF9900));
        QCOMPARE(raw.value("UserName").toString(), QString::fromUtf8("Zoë"));
    }

    void keysNeverWrittenStayAbsent() {
        QTemporaryDir dir;
        ProfileManager profiles(dir.path(), nullptr);
        profiles.update([](Profile& p) { p.showFlags = true; });
        // Profile fields are optional, and one that was never set writes no member, which keeps
        // "not chosen" apart from false or 0.
        QCOMPARE(fileObject(profiles).members.size(), 1);
        QVERIFY(!storedProfile(profiles).myColor);
    }

    // What another writer may have left: a member of the wrong type is read
    // as absent, never as a value it does not hold.
    void wronglyTypedMembersReadAsAbsent_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("number for a switch") << encoded({{"soundsOn", 1}});
        QTest::newRow("text for a switch") << encoded({{"soundsOn", "true"}});
        QTest::newRow("text for the colour") << encoded({{"myColor", "red"}});
        QTest::newRow("number for a text") << encoded({{"myCountry", 5}});
    }

    void wronglyTypedMembersReadAsAbsent() {
        QFETCH(QByteArray, file);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.path(), file));
        // The whole profile is compared with an empty one, so the odd member may neither be
        // converted nor spill into another field.
        QVERIFY(ProfileManager(dir.path(), nullptr).profile() == Profile{});
    }

    void colourOutOfRangeIsClamped_data() {
        QTest::addColumn<AmfValue>("stored");
        QTest::addColumn<quint32>("read");
        QTest::newRow("negative") << AmfValue(-5) << 0u;
        // 1e12 does not fit in 32 bits, so the limit has to be applied before the number is
        // narrowed to quint32.
        QTest::newRow("above 24 bits") << AmfValue(1e12) << 0xFFFFFFu;
        // Zero is a valid colour and must not be taken for an absent one: an empty optional would
        // not equal 0.
        QTest::newRow("black") << AmfValue(0) << 0u;
    }

    void colourOutOfRangeIsClamped() {
        QFETCH(AmfValue, stored);
        QFETCH(quint32, read);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.path(), encoded({{"myColor", stored}})));
        QCOMPARE(ProfileManager(dir.path(), nullptr).profile().myColor, read);
    }

    // A newer version's members are written back as they came.
    void unknownMembersSurviveASave() {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.path(), encoded({{"futureKey", "kept"}, {"soundsOn", true}})));
        ProfileManager profiles(dir.path(), nullptr);
        profiles.update([](Profile& p) { p.acceptCalls = true; });
        const AmfObject raw = fileObject(profiles);
        QCOMPARE(raw.value("futureKey").toString(), QString("kept"));
        // Neither member was touched by update(), so a save has to start from what was loaded and
        // not only from the changed field.
        QCOMPARE(raw.value("soundsOn"), AmfValue(true));
        QCOMPARE(raw.value("acceptCalls"), AmfValue(true));
    }

    // A reader that opened the old file before a save still sees the old
    // file whole: the save wrote a new file and renamed it over the old one
    // instead of emptying and rewriting it in place.
    void saveReplacesTheFileInsteadOfRewritingIt() {
        QTemporaryDir dir;
        ProfileManager profiles(dir.path(), nullptr);
        profiles.update([](Profile& p) { p.UserName = "first"; });
        const QByteArray before = fileBytes(profiles);

        QFile heldOpen(profiles.filePath());
        QVERIFY(heldOpen.open(QIODevice::ReadOnly));
        // The new name is far longer than "first", so a rewrite in place would show up in what
        // heldOpen reads.
        profiles.update([](Profile& p) { p.UserName = QString(500, QLatin1Char('x')); });

        QCOMPARE(heldOpen.readAll(), before);
        QCOMPARE(storedProfile(profiles).UserName->size(), 500);
        // The save goes through a second file, and nothing but the profile itself may remain after
        // the rename.
        const QStringList leftovers = QDir(dir.path()).entryList(QDir::Files);
        QCOMPARE(leftovers, QStringList{"BrizzolanMee1020"});
    }

    void unreadableFileIsKeptAside_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("garbage") << QByteArray("not amf at all");
        QTest::newRow("cut in half")
            << encoded({{"agreement", true}, {"UserName", "someone"}}).left(12);
        // This content decodes without error but holds a string, so a successful decode is not
        // enough to accept a file.
        QTest::newRow("not an object") << rtmp::amf3::encode(AmfValue("text"));
        QTest::newRow("huge claimed length") << QByteArray::fromHex("0affffff7f");
    }

    void unreadableFileIsKeptAside() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.path(), content));
        ProfileManager profiles(dir.path(), nullptr);
        QVERIFY(profiles.profile() == Profile{});
        // The save has to create a new file under the usual name and leave the one set aside as it
        // was.
        profiles.update([](Profile& p) { p.showFlags = true; });

        // The name is matched by pattern because the part after the hyphen is chosen when the file
        // is set aside.
        const QStringList aside =
            QDir(dir.path()).entryList({"BrizzolanMee1020.unreadable-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile kept(dir.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), content);
        QCOMPARE(storedProfile(profiles).showFlags, true);
    }

    // Qt Test pairs this with its test by name, so the two need not stand next to each other.
    void passwordNeverReachesTheFile_data() {
        QTest::addColumn<bool>("keychain");
        QTest::newRow("keychain answers") << true;
        QTest::newRow("no keychain") << false;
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
        QVERIFY(makeOddFile(kind, QDir(dir.path()).filePath("BrizzolanMee1020")));

        // Reading a pipe would wait for a writer and /dev/zero never ends, so getting past the
        // constructor is itself part of the check.
        ProfileManager profiles(dir.path(), nullptr);
        QVERIFY(profiles.profile() == Profile{});
        // QDir lists pipes and other special files only with QDir::System, and folders need
        // AllEntries, so the filter used for ordinary files would miss some of these rows.
        QCOMPARE(QDir(dir.path())
                     .entryList({"BrizzolanMee1020.unreadable-*"}, QDir::AllEntries | QDir::System)
                     .size(),
                 1);
        // Moving the odd entry away frees the path, so this save can put an ordinary file there.
        profiles.update([](Profile& p) { p.showFlags = true; });
        QCOMPARE(storedProfile(profiles).showFlags, true);
    }

    void passwordNeverReachesTheFile() {
        QFETCH(bool, keychain);
        QTemporaryDir dir;
        MemoryCredentialStore credentials;
        credentials.setAvailable(keychain);
        ProfileManager profiles(dir.path(), &credentials);
        // The password is saved before update() writes the file, so it would be in there if it
        // travelled with the profile.
        profiles.savePassword("s3cret-Pass");
        profiles.update([](Profile& p) { p.UserEmail = "a@b.co"; });

        QVERIFY(!fileBytes(profiles).contains("s3cret-Pass"));
        // Without a keychain the password is not kept in the store, and the check above shows that
        // the file does not serve as a fallback.
        QCOMPARE(credentials.stored("UserPass"),
                 keychain ? std::optional<QString>("s3cret-Pass") : std::nullopt);
    }

    void legacyPasswordMovesToTheKeychain() {
        QTemporaryDir dir;
        QVERIFY(
            writeFile(dir.path(), encoded({{"UserEmail", "a@b.co"}, {"UserPass", "old-secret"}})));
        MemoryCredentialStore credentials;
        ProfileManager profiles(dir.path(), &credentials);
        QCOMPARE(profiles.profile().UserEmail, QString("a@b.co"));
        // The password has moved before any update(), so loading the profile is enough to bring it
        // over.
        QCOMPARE(credentials.stored("UserPass"), std::optional<QString>("old-secret"));

        // A save keeps members it does not know, as unknownMembersSurviveASave shows, so UserPass
        // has to be an exception to that rule.
        profiles.update([](Profile& p) { p.soundsOn = true; });
        QVERIFY(!fileBytes(profiles).contains("old-secret"));
    }
};

QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
