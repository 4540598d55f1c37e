/*
 * Checks how RoomsList turns slots of AMF room records into the rows of a RoomsModel, and what a
 * click on a row answers. Records are built with room(), one field is changed or removed for a
 * case, and slotsOf() wraps them for updateRooms(), whose result is read back through the model's
 * roles and rows(). The later tests call updateRooms() more than once on the same list and count
 * signals, so there the place of a spy among the calls decides what it counts.
 */
#include "RoomsList.h"
#include "RoomsModel.h"
#include "support/ModelChecks.h"
#include "support/SlotRecords.h"

#include <QSignalSpy>
#include <QTest>

using rtmp::AmfObject;
using rtmp::AmfValue;

namespace {

// Builds a record that is listed as it stands. The empty password and the false autoRoom both
// matter for that: a case that changes one field must then be refused for that field alone. Five
// users keep the room below the 300 at which a row's look changes.
AmfValue room(const QString& id, const QString& name, const AmfValue& sortKey, int users = 5) {
    AmfObject record;
    record.set("roomID", id);
    record.set("roomName", name);
    record.set("roomUsers", users);
    record.set("sortRoom", sortKey);
    record.set("autoRoom", false);
    record.set("password", "");
    return record;
}

// Gives the room ids in row order; a row keeps its id in data, as rowsAndLooks() confirms.
QStringList ids(const RoomsModel& model) {
    QStringList ids;
    for (const RoomRow& row : model.rows()) {
        ids << row.data;
    }
    return ids;
}

} // namespace

// Each test builds its own RoomsList, so no rows or signals carry over from one test or data row
// to the next.
class TestRoomsList : public QObject {
    Q_OBJECT

private slots:
    void listing_data() {
        QTest::addColumn<AmfValue>("record");
        QTest::addColumn<bool>("listed");

        const AmfValue open = room("r1", "Lobby", 1);
        QTest::newRow("open room") << open << true;
        QTest::newRow("password") << with(open, "password", "secret") << false;
        // The password is not trimmed: a single space already counts as one and hides the room.
        QTest::newRow("password of one space") << with(open, "password", " ") << false;
        // A missing, null or false password hides the room as well; it takes an empty text to be
        // listed. A missing autoRoom, further down, does not hide it.
        QTest::newRow("no password field") << without(open, "password") << false;
        QTest::newRow("password null") << with(open, "password", AmfValue::null()) << false;
        QTest::newRow("password false") << with(open, "password", false) << false;
        QTest::newRow("automatic room") << with(open, "autoRoom", true) << false;
        QTest::newRow("no autoRoom field") << without(open, "autoRoom") << true;
        QTest::newRow("empty slot") << AmfValue() << false;
        QTest::newRow("null slot") << AmfValue::null() << false;
        QTest::newRow("slot of text") << AmfValue("room") << false;
        // A record may also come as an ECMA array, and then meets the same password rule.
        QTest::newRow("ECMA array") << asEcmaArray(open) << true;
        QTest::newRow("ECMA array with a password")
            << asEcmaArray(with(open, "password", "secret")) << false;
        // The id and the name are required, and the id must be text: the number 7 is not
        // converted. The user count and the sort key may be missing.
        QTest::newRow("no id") << without(open, "roomID") << false;
        QTest::newRow("id of another type") << with(open, "roomID", 7) << false;
        QTest::newRow("no name") << without(open, "roomName") << false;
        QTest::newRow("no user count") << without(open, "roomUsers") << true;
        QTest::newRow("no sort key") << without(open, "sortRoom") << true;
        QTest::newRow("10 kB name") << with(open, "roomName", QString(10240, u'n')) << true;
    }

    void listing() {
        QFETCH(AmfValue, record);
        QFETCH(bool, listed);
        RoomsList list;
        ModelTester tester(list.model());
        // The second room is good in each case, so the count is 2 or 1 and not 0: a refused record
        // must not stop the one after it.
        const int built = list.updateRooms(slotsOf({record, room("r2", "Other", 2)}));
        QCOMPARE(built, listed ? 2 : 1);
        QCOMPARE(list.model()->rowCount(), built);
    }

    void order_data() {
        QTest::addColumn<QList<AmfValue>>("records");
        QTest::addColumn<QStringList>("order");

        // As text "10" comes before "2", because '1' is below '2'; by value the order would be
        // one, two, ten.
        QTest::newRow("numbers compare as text")
            << QList<AmfValue>{room("two", "B", 2), room("ten", "C", 10), room("one", "A", 1)}
            << QStringList{"one", "ten", "two"};
        // Capital letters have lower codes than small ones: 'B' is 66 and 'a' is 97, so "Banana"
        // leads.
        QTest::newRow("letter case counts")
            << QList<AmfValue>{room("a", "A", "apple"), room("b", "B", "Banana")}
            << QStringList{"b", "a"};
        // The keys compare as "10.5", "100" and "9". The first two part at the third character,
        // where the point (46) is below the zero (48).
        QTest::newRow("text and numbers mixed")
            << QList<AmfValue>{room("x", "X", "9"), room("y", "Y", 10.5), room("z", "Z", 100)}
            << QStringList{"y", "z", "x"};
        QTest::newRow("no key first")
            << QList<AmfValue>{room("k", "K", 1), room("n", "N", AmfValue())}
            << QStringList{"n", "k"};
    }

    void order() {
        QFETCH(QList<AmfValue>, records);
        QFETCH(QStringList, order);
        RoomsList list;
        ModelTester tester(list.model());
        list.updateRooms(slotsOf(records));
        QCOMPARE(ids(*list.model()), order);
    }

    void rowsAndLooks_data() {
        QTest::addColumn<AmfValue>("users");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QColor>("color");

        // QColor makes these opaque, so the fading of a quiet room is found in the opacity column
        // and not in the colour.
        const QColor grey(0x646464), blue(0x0022FF);
        // 299 and 300 lie on either side of the step from the grey look to the hot one.
        QTest::newRow("299") << AmfValue(299) << "Lobby (299)"
                             << "grayIconTexture" << 0.5 << grey;
        QTest::newRow("300") << AmfValue(300) << "Lobby (300)"
                             << "hotIconTexture" << 1.0 << blue;
        // The count is cut, not rounded: 300.7 shows as 300.
        QTest::newRow("fraction") << AmfValue(300.7) << "Lobby (300)"
                                  << "hotIconTexture" << 1.0 << blue;
        // A negative count shows as 0, and so does text, even "900", which as a number would be
        // past the step.
        QTest::newRow("negative") << AmfValue(-4) << "Lobby (0)"
                                  << "grayIconTexture" << 0.5 << grey;
        QTest::newRow("text") << AmfValue("900") << "Lobby (0)"
                              << "grayIconTexture" << 0.5 << grey;
    }

    void rowsAndLooks() {
        QFETCH(AmfValue, users);
        QFETCH(QString, label);
        QFETCH(QString, icon);
        QFETCH(double, opacity);
        QFETCH(QColor, color);
        RoomsList list;
        // The 3 is the sort key, which the row keeps as the text "3"; with() puts the case's value
        // over the default five users.
        list.updateRooms(slotsOf({with(room("lobby-1", "Lobby", 3), "roomUsers", users)}));
        const QModelIndex row = list.model()->index(0);
        QCOMPARE(row.data(RoomsModel::LabelRole).toString(), label);
        const RoomRow& fields = list.model()->rows().at(0);
        QCOMPARE(fields.data, QString("lobby-1"));
        QCOMPARE(fields.nombre, QString("Lobby"));
        QCOMPARE(fields.sorted, QString("3"));
        QCOMPARE(row.data(RoomsModel::IconRole).toString(), icon);
        QCOMPARE(row.data(RoomsModel::IconOpacityRole).toDouble(), opacity);
        QCOMPARE(row.data(RoomsModel::LabelColorRole).value<QColor>(), color);
    }

    void roomClick_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("roomID");

        // Rows in order: "lobby" (Lobby), "music" (Music), "lobby-2" (Lobby).
        QTest::newRow("no row selected") << -1 << "Lobby" << int(RoomClick::Action::Ignore) << "";
        // Three rooms take rows 0 to 2, so 3 is the first row past the end.
        QTest::newRow("row past the end") << 3 << "Lobby" << int(RoomClick::Action::Ignore) << "";
        QTest::newRow("the current room") << 0 << "Lobby" << int(RoomClick::Action::ShowChat) << "";
        // Rooms are compared by name, not by id: "lobby-2" is also called Lobby, so the click
        // shows the chat and hands out no id.
        QTest::newRow("another room of the same name")
            << 2 << "Lobby" << int(RoomClick::Action::ShowChat) << "";
        QTest::newRow("another room")
            << 1 << "Lobby" << int(RoomClick::Action::ChangeRoom) << "music";
        QTest::newRow("names compare exactly")
            << 0 << "lobby" << int(RoomClick::Action::ChangeRoom) << "lobby";
    }

    void roomClick() {
        QFETCH(int, row);
        QFETCH(QString, current);
        QFETCH(int, action);
        QFETCH(QString, roomID);
        RoomsList list;
        list.updateRooms(slotsOf(
            {room("lobby", "Lobby", 1), room("music", "Music", 2), room("lobby-2", "Lobby", 3)}));
        const RoomClick click = list.onRoomClick(row, current);
        QCOMPARE(int(click.action), action);
        QCOMPARE(click.roomID, roomID);
    }

    void refreshAppliesDifferences() {
        RoomsList list;
        ModelTester tester(list.model());
        list.updateRooms(slotsOf({room("a", "A", 1), room("b", "B", 2)}));
        // A persistent index follows its row through inserts and moves but turns invalid on a
        // reset, so it shows whether the row itself was kept.
        const QPersistentModelIndex b(list.model()->index(1));
        // The spies start after the first fill, whose inserted rows would otherwise be counted.
        QSignalSpy reset(list.model(), &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);

        list.updateRooms(slotsOf({room("a", "A", 1), room("b", "B", 2)}));
        QCOMPARE(changed.size() + inserted.size(), 0);

        // Room c has sort key 0 and goes in front, which pushes b from row 1 to row 2, and b goes
        // from 5 to 6 users. That makes one insert and one change, with a left alone.
        list.updateRooms(slotsOf({room("a", "A", 1), room("b", "B", 2, 6), room("c", "C", 0)}));
        QCOMPARE(ids(*list.model()), (QStringList{"c", "a", "b"}));
        QCOMPARE(b.row(), 2);
        QCOMPARE(b.data(RoomsModel::LabelRole).toString(), QString("B (6)"));
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(reset.size(), 0);
    }

    void lastRoomGoingEmptiesTheList() {
        RoomsList list;
        ModelTester tester(list.model());
        QSignalSpy refreshed(&list, &RoomsList::refreshed);
        list.updateRooms(slotsOf({room("a", "A", 1)}));
        // The room is still in the data but is now automatic, so this refresh filters out the last
        // row.
        list.updateRooms(slotsOf({with(room("a", "A", 1), "autoRoom", true)}));
        QCOMPARE(list.model()->rowCount(), 0);
        QCOMPARE(refreshed.size(), 2);
        // The signal carries the number of rows after each update: 1, then 0.
        QCOMPARE(refreshed.at(0).at(0).toInt(), 1);
        QCOMPARE(refreshed.at(1).at(0).toInt(), 0);
        // "B" is not the name of the room that went, so a leftover row 0 would answer ChangeRoom
        // here.
        QCOMPARE(list.onRoomClick(0, "B").action, RoomClick::Action::Ignore);
    }

    void createRoomsStartsAFreshView() {
        RoomsList list;
        list.updateRooms(slotsOf({room("a", "A", 1)}));
        // The spy starts after updateRooms(), so the one signal it counts comes from
        // createRooms().
        QSignalSpy modelChanged(&list, &RoomsList::modelChanged);
        list.createRooms();
        QCOMPARE(modelChanged.size(), 1);
        QVERIFY(list.isRunning());
        QCOMPARE(list.model()->rowCount(), 0);
        QVERIFY(list.roomsArray().isEmpty());
        list.stop();
        QVERIFY(!list.isRunning());
    }
};

// QColor and item models work without a GUI application. The moc include has to follow because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRoomsList)
#include "tst_rooms_list.moc"
