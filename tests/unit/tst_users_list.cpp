/*
 * Exercises UsersList, which turns slots of user records into sorted rows, and the UsersModel that
 * shows those rows to a view. Tests build records with user(), put them into slots with slotsOf(),
 * pass them to updateUsers() and read the result from the model's roles or from usersArray(). The
 * sort keys are first checked as text, then through the order they give. Refreshes have to reach
 * the model as small row changes, so some tests keep signal spies or persistent indexes on it
 * while a second batch goes in.
 */
#include "UsersList.h"
#include "UsersModel.h"
#include "support/ModelChecks.h"
#include "support/SlotRecords.h"

#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

#include <limits>

using rtmp::AmfObject;
using rtmp::AmfValue;

namespace {

// Bits, so that three booleans fit one argument: Registered | Streaming is 5, a registered user
// who is live without safeCam.
enum Flag { Streaming = 1, SafeCam = 2, Registered = 4 };

// Builds a well-formed record; tests that need a wrong or missing field alter the result with
// with() or without(). The defaults give a registered user who is not live and has no likes.
// mobileUser, isVIP and guestUser are not set here.
AmfValue user(const QString& name, const QString& gender, int flags = Registered, int likes = 0,
              const QString& countryCode = QStringLiteral("DE")) {
    AmfObject record;
    record.set("UserName", name);
    record.set("gender", gender);
    // The masked flags are ints, and a number does not count as true in a record, so the
    // conversion to bool is needed.
    record.set("streaming", bool(flags & Streaming));
    record.set("safeCam", bool(flags & SafeCam));
    record.set("userReg", bool(flags & Registered));
    record.set("likes", likes);
    record.set("myCountryCode", countryCode);
    record.set("myCountry", "Germany");
    record.set("myPicURL", "http://pics.example/" + name);
    record.set("deviceID", "device-" + name);
    return record;
}

// Reads the names in row order, so one comparison covers both who is listed and how they are
// sorted.
QStringList labels(const QAbstractItemModel& model) {
    return roleTexts(model, UsersModel::LabelRole);
}

} // namespace

class TestUsersList : public QObject {
    Q_OBJECT

private slots:
    // Two keys set a user's place. genderSort runs downwards: "1" for female, "0" for male, empty
    // for the rest. userSort runs upwards, and more zeros before the name sort earlier: at the
    // eighth character "00000000Bob" still has a 0 where "0000000Bob" has its B. The prefix z puts
    // unregistered users behind the registered ones of their gender.
    void sortKeys_data() {
        QTest::addColumn<AmfValue>("record");
        QTest::addColumn<QString>("genderSort");
        QTest::addColumn<QString>("userSort");

        const QString z7(7, u'0'), z8(8, u'0'), z9(9, u'0'), z19(19, u'0');
        QTest::newRow("registered woman live")
            << user("Eva", "female", Registered | Streaming) << "1" << z19 + "Eva";
        // safeCam changes nothing for a live woman, who has 19 zeros either way; a live man goes
        // from 8 zeros to 9 with it.
        QTest::newRow("registered woman live with safeCam")
            << user("Eva", "female", Registered | Streaming | SafeCam) << "1" << z19 + "Eva";
        QTest::newRow("registered man live")
            << user("Bob", "male", Registered | Streaming) << "0" << z8 + "Bob";
        QTest::newRow("registered man live with safeCam")
            << user("Bob", "male", Registered | Streaming | SafeCam) << "0" << z9 + "Bob";
        QTest::newRow("registered, not live")
            << user("Bob", "male", Registered) << "0" << z7 + "Bob";
        // Without streaming, safeCam adds no zero: the key keeps its 7.
        QTest::newRow("not live with safeCam")
            << user("Bob", "male", Registered | SafeCam) << "0" << z7 + "Bob";
        QTest::newRow("unregistered live woman") << user("Eva", "female", Streaming) << "1"
                                                 << "zEva";
        QTest::newRow("unregistered man") << user("Bob", "male", 0) << "0"
                                          << "zBob";
        // A live user of no known gender gets no prefix, while one who is not live gets 7 zeros,
        // as the row without a gender field shows.
        QTest::newRow("other gender, live") << user("Kim", "other", Registered | Streaming) << ""
                                            << "Kim";
        QTest::newRow("gender in capitals is no gender")
            << user("Kim", "Female", Registered | Streaming) << ""
            << "Kim";
        // Text and numbers are not taken for booleans. Here Bob stays among those not live, with 7
        // zeros; in the next row he counts as unregistered and gets the z.
        QTest::newRow("streaming as text is not true")
            << with(user("Bob", "male"), "streaming", "true") << "0" << z7 + "Bob";
        QTest::newRow("userReg as a number is not true")
            << with(user("Bob", "male"), "userReg", 1) << "0"
            << "zBob";
        QTest::newRow("no gender field")
            << without(user("Kim", "female"), "gender") << "" << z7 + "Kim";
    }

    void sortKeys() {
        QFETCH(AmfValue, record);
        QFETCH(QString, genderSort);
        QFETCH(QString, userSort);
        QCOMPARE(UsersList::genderSort(record), genderSort);
        QCOMPARE(UsersList::userSort(record), userSort);
    }

    void order_data() {
        QTest::addColumn<QList<AmfValue>>("records");
        QTest::addColumn<QStringList>("order");

        // The input is the exact reverse of the expected order, with one user for each prefix:
        // women with 19 zeros, 7 zeros and z, then men with 9, 8, 7 and z.
        QTest::newRow("groups") << QList<AmfValue>{
            user("zoe", "male", 0),
            user("Walt", "male", Registered),
            user("Vic", "male", Registered | Streaming),
            user("Ugo", "male", Registered | Streaming | SafeCam),
            user("Tia", "female", Streaming),
            user("Sue", "female", Registered),
            user("Rae", "female", Registered | Streaming),
        } << QStringList{"Rae", "Sue", "Tia", "Ugo", "Vic", "Walt", "zoe"};
        // Gender is compared first: Ann's key zAnn would sort after Abe's 9 zeros, yet she comes
        // before him because "1" ranks above "0".
        QTest::newRow("unregistered woman after registered women, before every man")
            << QList<AmfValue>{user("Abe", "male", Registered | Streaming | SafeCam),
                               user("Ann", "female", 0), user("Zia", "female", Registered)}
            << QStringList{"Zia", "Ann", "Abe"};
        // Compared by character code, the capitals would come first and give ALEX, Carl, bob.
        QTest::newRow("names ignore letter case")
            << QList<AmfValue>{user("bob", "male"), user("Carl", "male"), user("ALEX", "male")}
            << QStringList{"ALEX", "bob", "Carl"};
        // Accented letters sort by code, behind z, and not by a language's alphabet. That émile
        // comes before Étienne, by m before t, needs the accented capitals folded too: by plain
        // code É is lower than é.
        QTest::newRow("letter case beyond ASCII")
            << QList<AmfValue>{user("Étienne", "male"), user("ÅSA", "male"), user("émile", "male"),
                               user("Zoë", "male")}
            << QStringList{"Zoë", "ÅSA", "émile", "Étienne"};
        // The two names begin with the capital and the small form of one letter, which takes two
        // UTF-16 units. Folded, they differ only in b and a, so the second name comes first;
        // unfolded, the capital's lower code would put the first name ahead.
        QTest::newRow("letter case beyond the basic plane")
            << QList<AmfValue>{user("\U00010400b", "male"), user("\U00010428a", "male")}
            << QStringList{"\U00010428a", "\U00010400b"};
        // 7 zeros plus the name's 13 beat 19 zeros followed by a letter.
        QTest::newRow("a name of zeros mixes by its key")
            << QList<AmfValue>{user("Amy", "female", Registered | Streaming),
                               user("0000000000000Bo", "female", Registered)}
            << QStringList{"0000000000000Bo", "Amy"};
        // The empty gender key ranks below "0", so Kim comes after zed even though zed is
        // unregistered.
        QTest::newRow("unknown gender after men")
            << QList<AmfValue>{user("Kim", "", Registered), user("zed", "male", 0)}
            << QStringList{"zed", "Kim"};
    }

    void order() {
        QFETCH(QList<AmfValue>, records);
        QFETCH(QStringList, order);
        UsersList list;
        // Declared after the list, so that it is destroyed before the model it is attached to.
        ModelTester tester(list.model());
        // updateUsers returns the number of rows it built, here one for each record.
        QCOMPARE(list.updateUsers(slotsOf(records)), order.size());
        QCOMPARE(labels(*list.model()), order);
        // The slots' order must not matter.
        std::reverse(records.begin(), records.end());
        list.updateUsers(slotsOf(records));
        QCOMPARE(labels(*list.model()), order);
    }

    // The text is a regular expression that may match anywhere in the name, whatever the letter
    // case: d.n finds Dina through "Din". The expected names stand in alphabetical order, because
    // the test sorts what it reads.
    void search_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");

        QTest::newRow("empty shows all")
            << "" << QStringList{"ANNA", "Dan", "Daniel", "Dina", "Tom"};
        QTest::newRow("any case, anywhere") << "an" << QStringList{"ANNA", "Dan", "Daniel"};
        QTest::newRow("dot is any character") << "d.n" << QStringList{"Dan", "Daniel", "Dina"};
        QTest::newRow("anchored") << "^d.n$" << QStringList{"Dan"};
        // An unclosed bracket is no valid expression. The list then shows nobody, and does not
        // fall back to showing everybody.
        QTest::newRow("invalid expression keeps nothing") << "(" << QStringList{};
        // Dina is unregistered and so has the sort key zDina, which this search would find if it
        // looked at the keys.
        QTest::newRow("the sort key is not searched") << "^z" << QStringList{};
    }

    void search() {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        UsersList list;
        ModelTester tester(list.model());
        list.updateUsers(
            slotsOf({user("Dina", "male", 0), user("ANNA", "male"), user("Dan", "male"),
                     user("Daniel", "male"), user("Tom", "male")}));
        list.searchInputHandler(text);
        QStringList sorted = labels(*list.model());
        // Dina comes last in the model, being unregistered. Sorting the names keeps this test to
        // what is found, not where it stands.
        sorted.sort(Qt::CaseInsensitive);
        QCOMPARE(sorted, shown);
        // The search narrows the model's rows; usersArray() still holds the five users.
        QCOMPARE(list.usersArray().size(), 5);
    }

    // The search text may be set before the first users come, and it stays in force for later
    // batches. Clearing it brings Tom back from the users already held, with no further
    // updateUsers().
    void searchAppliesToEveryRefresh() {
        UsersList list;
        ModelTester tester(list.model());
        list.searchInputHandler("an");
        list.updateUsers(slotsOf({user("Dan", "male"), user("Tom", "male")}));
        QCOMPARE(labels(*list.model()), QStringList{"Dan"});
        list.updateUsers(
            slotsOf({user("Dan", "male"), user("Tom", "male"), user("Ann", "female")}));
        QCOMPARE(labels(*list.model()), (QStringList{"Ann", "Dan"}));
        list.searchInputHandler("");
        QCOMPARE(labels(*list.model()), (QStringList{"Ann", "Dan", "Tom"}));
    }

    // A new user has to arrive as a single insertion. A reset would lead to the same labels, but
    // it would invalidate persistent indexes, which a view's selection is built on.
    void refreshWithOneMoreUserKeepsTheOtherRows() {
        UsersList list;
        ModelTester tester(list.model());
        QList<AmfValue> records{user("Ann", "female"), user("Bob", "male"), user("Dan", "male")};
        list.updateUsers(slotsOf(records));
        // A persistent index follows its row through the changes the model announces: bob stays at
        // 1, and dan goes from 2 to 3 when Carl is put in before it.
        const QPersistentModelIndex bob(list.model()->index(1));
        const QPersistentModelIndex dan(list.model()->index(2));
        QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(list.model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(list.model(), &QAbstractItemModel::modelReset);

        records.append(user("Carl", "male"));
        list.updateUsers(slotsOf(records));

        QCOMPARE(labels(*list.model()), (QStringList{"Ann", "Bob", "Carl", "Dan"}));
        QCOMPARE(inserted.size(), 1);
        // rowsInserted carries the parent, the first and the last new row, so argument 1 is where
        // the insertion starts.
        QCOMPARE(inserted.first().at(1).toInt(), 2);
        QCOMPARE(removed.size(), 0);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(bob.row(), 1);
        QCOMPARE(dan.row(), 3);
        QCOMPARE(dan.data(UsersModel::LabelRole).toString(), QString("Dan"));
    }

    // Refreshing with the same records must not disturb a view. The structural changes are watched
    // through their "about to" signals, which catch a change as soon as it is announced.
    void unchangedRefreshEmitsNoRowSignals() {
        UsersList list;
        ModelTester tester(list.model());
        const auto records = slotsOf({user("Ann", "female"), user("Bob", "male")});
        list.updateUsers(records);
        QSignalSpy any(list.model(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsAboutToBeInserted);
        QSignalSpy removed(list.model(), &QAbstractItemModel::rowsAboutToBeRemoved);
        QSignalSpy moved(list.model(), &QAbstractItemModel::rowsAboutToBeMoved);
        QSignalSpy reset(list.model(), &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy layout(list.model(), &QAbstractItemModel::layoutAboutToBeChanged);
        list.updateUsers(records);
        // Setting the search text to the empty text it already has must not touch the rows either.
        list.searchInputHandler("");
        // Counts cannot be negative, so a sum of 0 means that none of the six signals was sent.
        QCOMPARE(any.size() + inserted.size() + removed.size() + moved.size() + reset.size() +
                     layout.size(),
                 0);
    }

    // Unchanged slots keep the very records they held, as the users shared
    // object leaves them; the slot whose record was replaced shows the new
    // record, also when the old record returns later.
    void replacedRecordIsReadAgain() {
        UsersList list;
        auto records = slotsOf({user("Ann", "female"), user("Bob", "male")});
        list.updateUsers(records);
        // Bob's record was given second and sits in the last slot. The old record is kept, to be
        // put back later.
        const QString bobSlot = records.lastKey();
        const AmfValue idle = records.last();
        // Inserting under the same key replaces Bob's record in place, while Ann's slot keeps the
        // record it had.
        records.insert(bobSlot, user("Bob", "male", Registered | Streaming));
        list.updateUsers(records);
        QCOMPARE(list.usersArray().size(), 2);
        // Bob is still last although he is now live, because gender is compared before userSort.
        QVERIFY(list.usersArray().last().streaming);
        records.insert(bobSlot, idle);
        list.updateUsers(records);
        QVERIFY(!list.usersArray().last().streaming);
        QCOMPARE(list.usersArray().first().label, QString("Ann"));
    }

    // A man who starts broadcasting climbs above the men who do not: his row
    // moves and changes, the others stay.
    void userStartingToBroadcastMoves() {
        UsersList list;
        ModelTester tester(list.model());
        list.updateUsers(slotsOf({user("Abe", "male"), user("Bob", "male"), user("Cy", "male")}));
        // Cy starts in row 2 with 7 zeros, as the other two have. Going live gives his key an
        // eighth, which sorts before theirs.
        const QPersistentModelIndex cy(list.model()->index(2));
        QSignalSpy moved(list.model(), &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);
        list.updateUsers(slotsOf({user("Abe", "male"), user("Bob", "male"),
                                  user("Cy", "male", Registered | Streaming)}));
        QCOMPARE(labels(*list.model()), (QStringList{"Cy", "Abe", "Bob"}));
        // The move keeps Cy's row the same row, so the index cy ends at 0. The single dataChanged
        // tells a view to read that row's data again, the live icon among it.
        QCOMPARE(moved.size(), 1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(cy.row(), 0);
        QVERIFY(cy.data(UsersModel::LiveIconVisibleRole).toBool());
    }

    // A record is listed if it is an object or an ECMA array and its UserName is a text that is
    // not empty. Other fields may be missing or of a wrong type without costing the user the row.
    void badRecords_data() {
        QTest::addColumn<AmfValue>("record");
        QTest::addColumn<bool>("listed");

        QTest::newRow("not an object") << AmfValue("Ann") << false;
        QTest::newRow("ECMA array") << asEcmaArray(user("Ann", "female")) << true;
        QTest::newRow("strict array") << AmfValue(rtmp::AmfArray{{"Ann"}, {}, false}) << false;
        QTest::newRow("null slot") << AmfValue::null() << false;
        QTest::newRow("undefined slot") << AmfValue() << false;
        QTest::newRow("no name") << without(user("Ann", "female"), "UserName") << false;
        QTest::newRow("name of another type")
            << with(user("Ann", "female"), "UserName", 42) << false;
        QTest::newRow("empty name") << with(user("Ann", "female"), "UserName", "") << false;
        // The other fields are absent here, so the row has to be built from defaults.
        AmfObject onlyName;
        onlyName.set("UserName", "Ann");
        QTest::newRow("only a name") << AmfValue(onlyName) << true;
        QTest::newRow("wrong types everywhere")
            << AmfValue(AmfObject{{},
                                  {{"UserName", "Ann"},
                                   {"gender", 1},
                                   {"streaming", "yes"},
                                   {"userReg", AmfValue::null()},
                                   {"likes", "999"},
                                   {"myCountryCode", AmfObject{}},
                                   {"deviceID", true}}})
            << true;
        // This row and the next two give like counts that are no sensible number. Converting a NaN
        // or an infinity to an integer is undefined in C++, so such values have to be caught
        // first; the test asks for 0 or more.
        QTest::newRow("negative likes") << user("Ann", "female", Registered, -500) << true;
        QTest::newRow("not a number likes")
            << with(user("Ann", "female"), "likes", std::numeric_limits<double>::quiet_NaN())
            << true;
        QTest::newRow("endless likes")
            << with(user("Ann", "female"), "likes", std::numeric_limits<double>::infinity())
            << true;
        QTest::newRow("10 kB name") << user(QString(10240, u'x'), "female") << true;
    }

    void badRecords() {
        QFETCH(AmfValue, record);
        QFETCH(bool, listed);
        UsersList list;
        ModelTester tester(list.model());
        // Zed is a good record beside the one under test, so a refused record leaves 1 row instead
        // of 2 and must not take its neighbour with it.
        const int built = list.updateUsers(slotsOf({record, user("Zed", "male")}));
        QCOMPARE(built, listed ? 2 : 1);
        QCOMPARE(list.model()->rowCount(), built);
        for (const UserRow& row : list.usersArray()) {
            QVERIFY(row.likes >= 0);
        }
        if (listed) {
            QVERIFY(labels(*list.model()).contains(record["UserName"].toString()));
        }
        // Three x in a row occur only in the 10 kB name, so the search has to cope with a name of
        // that length and must find nothing in the other cases.
        list.searchInputHandler("x{3}");
        const bool longName = record["UserName"].toString().size() > 1000;
        QCOMPARE(list.model()->rowCount(), longName ? 1 : 0);
    }

    // Calls makeRow() directly to see what stands in for fields of a wrong type: empty text, false
    // and 0. Values are not converted, so the text "999" does not become 999 likes.
    void wrongTypesGiveSafeValues() {
        const AmfValue record(AmfObject{{},
                                        {{"UserName", "Ann"},
                                         {"gender", 1},
                                         {"streaming", 1},
                                         {"userReg", "true"},
                                         {"likes", "999"},
                                         {"myCountryCode", 12}}});
        const std::optional<UserRow> row = UsersList::makeRow(record);
        // Leaves the test when no row was made, before the empty optional would be dereferenced
        // below.
        QVERIFY(row);
        QCOMPARE(row->gender, QString());
        QVERIFY(!row->streaming);
        QVERIFY(!row->userReg);
        QCOMPARE(row->likes, 0);
        QCOMPARE(row->countryCode, QString());
        QCOMPARE(UsersModel::flagPath(row->countryCode), QString());
    }

    // Icon, opacity and name colour depend on registration and gender together: pink or blue at
    // 0.9 for a registered woman or man, and the male icon in grey at 0.5 for the others. The live
    // icon follows streaming alone. Likes are shown to registered users from 50 on: 49 stays
    // hidden, 50 is shown.
    void looks_data() {
        QTest::addColumn<AmfValue>("record");
        QTest::addColumn<bool>("live");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QColor>("nameColor");
        QTest::addColumn<bool>("likesShown");

        const QColor blue(0x256E9E), pink(0xE63558), grey(0xB0B0B0);
        QTest::newRow("registered woman live, 50 likes")
            << user("Eva", "female", Registered | Streaming, 50) << true << "femaleIconTexture"
            << 0.9 << pink << true;
        QTest::newRow("registered man, 49 likes") << user("Bob", "male", Registered, 49) << false
                                                  << "maleIconTexture" << 0.9 << blue << false;
        QTest::newRow("registered man, 51 likes") << user("Bob", "male", Registered, 51) << false
                                                  << "maleIconTexture" << 0.9 << blue << true;
        // Ann has a known gender and 500 likes, but being unregistered she gets the grey male icon
        // and no likes. Her live icon still shows.
        QTest::newRow("unregistered woman, 500 likes")
            << user("Ann", "female", Streaming, 500) << true << "maleIconTexture" << 0.5 << grey
            << false;
        QTest::newRow("unregistered man")
            << user("Ron", "male", 0) << false << "maleIconTexture" << 0.5 << grey << false;
        // The likes do not depend on gender: Kim is drawn like an unregistered user, yet the 80
        // likes show.
        QTest::newRow("registered, no known gender")
            << user("Kim", "", Registered, 80) << false << "maleIconTexture" << 0.5 << grey << true;
    }

    void looks() {
        QFETCH(AmfValue, record);
        QFETCH(bool, live);
        QFETCH(QString, icon);
        QFETCH(double, opacity);
        QFETCH(QColor, nameColor);
        QFETCH(bool, likesShown);
        UsersList list;
        list.updateUsers(slotsOf({record}));
        const QModelIndex row = list.model()->index(0);
        QCOMPARE(row.data(UsersModel::LiveIconVisibleRole).toBool(), live);
        QCOMPARE(row.data(UsersModel::GenderIconRole).toString(), icon);
        QCOMPARE(row.data(UsersModel::GenderIconOpacityRole).toDouble(), opacity);
        QCOMPARE(row.data(UsersModel::NameColorRole).value<QColor>(), nameColor);
        QCOMPARE(row.data(UsersModel::LikesVisibleRole).toBool(), likesShown);
    }

    // A code gives a path if it is exactly two ASCII letters. It becomes part of a file name, so
    // dots, slashes, digits and texts of another length must give an empty path.
    void flags_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("path");

        // The flag files are named in lower case, whatever case a server sends.
        QTest::newRow("upper case") << "US"
                                    << "assets/flags/us.png";
        QTest::newRow("lower case") << "de"
                                    << "assets/flags/de.png";
        QTest::newRow("the unknown country") << "-"
                                             << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("one letter") << "U"
                                    << "";
        QTest::newRow("three letters") << "USA"
                                       << "";
        QTest::newRow("digit") << "U1"
                               << "";
        QTest::newRow("climbs out") << ".."
                                    << "";
        QTest::newRow("path") << "../../etc/passwd"
                              << "";
        QTest::newRow("slash") << "a/"
                               << "";
        // É counts as a letter in Unicode, so a plain letter test would let this code through.
        QTest::newRow("letters outside ASCII") << QString::fromUtf8("ÉS") << "";
        QTest::newRow("space") << " U"
                               << "";
        // Built from a QChar because a C string literal ends at its first nul. The text has the
        // right length of two, so it takes a check of the characters to refuse it.
        QTest::newRow("nul") << QString(QChar(0)) + "A"
                             << "";
    }

    void flags() {
        QFETCH(QString, code);
        QFETCH(QString, path);
        UsersList list;
        ModelTester tester(list.model());
        const auto records = slotsOf({user("Ann", "female", Registered, 0, code)});
        // createUsers() sets whether flags are shown and also empties the rows, so the users have
        // to be handed over after it.
        list.createUsers(true);
        list.updateUsers(records);
        QCOMPARE(list.model()->index(0).data(UsersModel::FlagSourceRole).toString(), path);
        // A code without a flag file still keeps the flag's place.
        QVERIFY(list.model()->index(0).data(UsersModel::FlagShownRole).toBool());
        list.createUsers(false);
        list.updateUsers(records);
        // With flags off the source is empty even for a code that has a file, such as US, and no
        // place is kept for the flag.
        QCOMPARE(list.model()->index(0).data(UsersModel::FlagSourceRole).toString(), QString());
        QVERIFY(!list.model()->index(0).data(UsersModel::FlagShownRole).toBool());
    }

    // Sets the fields that user() leaves out as well. mobileUser, isVIP and guestUser reach the
    // row as the values they were sent as, whatever their type: isVIP is the text "gold" here, not
    // a boolean.
    void rowFieldsComeFromTheRecord() {
        AmfValue record = user("Ann", "female", Registered | Streaming | SafeCam, 77, "IT");
        record = with(record, "myCountry", "Italy");
        record = with(record, "mobileUser", true);
        record = with(record, "isVIP", "gold");
        record = with(record, "guestUser", false);
        UsersList list;
        list.updateUsers(slotsOf({record}));
        const UserRow& row = list.model()->rows().at(0);
        QCOMPARE(row.label, QString("Ann"));
        QCOMPARE(row.gender, QString("female"));
        QVERIFY(row.streaming);
        QVERIFY(row.safeCam);
        QCOMPARE(row.pais, QString("Italy"));
        QCOMPARE(row.countryCode, QString("IT"));
        QCOMPARE(row.mobileUser, AmfValue(true));
        QCOMPARE(row.userPIC, QString("http://pics.example/Ann"));
        QCOMPARE(row.isVIP, AmfValue("gold"));
        QCOMPARE(row.guestUser, AmfValue(false));
        QCOMPARE(row.userSort, QString(19, u'0') + "Ann");
        QCOMPARE(row.genderSort, QString("1"));
        QVERIFY(row.userReg);
        QCOMPARE(row.deviceID, QString("device-Ann"));
        QCOMPARE(row.likes, 77);
        QCOMPARE(list.model()->index(0).data(UsersModel::LikesRole).toLongLong(), 77);
    }

    // The list first gets a user and a search text, so that createUsers() has both to clear.
    void createUsersStartsAFreshView() {
        UsersList list;
        list.updateUsers(slotsOf({user("Ann", "female")}));
        list.searchInputHandler("zzz");
        // The spies are attached after the first updateUsers(), so what that call sends is not
        // counted. Both signals must come during createUsers() itself, as no event loop runs
        // before the checks.
        QSignalSpy modelChanged(&list, &UsersList::modelChanged);
        QSignalSpy refreshed(&list, &UsersList::refreshed);
        list.createUsers(true);
        QCOMPARE(modelChanged.size(), 1);
        QVERIFY(list.model()->showFlags());
        QCOMPARE(list.searchText(), QString());
        QVERIFY(list.isRunning());
        // No shared object yet: a refresh finds no rows.
        QCOMPARE(refreshed.size(), 1);
        QCOMPARE(refreshed.first().at(0).toInt(), 0);
        QCOMPARE(list.model()->rowCount(), 0);
        // The list stays running after createUsers() until stop() is called.
        list.stop();
        QVERIFY(!list.isRunning());
    }
};

// The tests read the model's data and draw nothing, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestUsersList)
#include "tst_users_list.moc"
