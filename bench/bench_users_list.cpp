#include "UsersList.h"

#include <QSignalSpy>
#include <QTest>

using rtmp::AmfObject;
using rtmp::AmfValue;

namespace {

QMap<QString, AmfValue> room(int users, int changed) {
    QMap<QString, AmfValue> slotMap;
    for (int i = 0; i < users; ++i) {
        AmfObject record;
        record.set("UserName", QStringLiteral("user%1").arg(i));
        record.set("gender", i % 3 ? "male" : "female");
        record.set("streaming", (i + changed) % 7 == 0);
        record.set("safeCam", i % 5 == 0);
        record.set("userReg", i % 2 == 0);
        record.set("likes", i % 100);
        record.set("myCountryCode", "DE");
        slotMap.insert(QStringLiteral("slot%1").arg(i), record);
    }
    return slotMap;
}

} // namespace

// Time of one users refresh at room sizes from a quiet room to a very busy
// one: unchanged, and with a seventh of the room changing broadcast state.
class BenchUsersList : public QObject {
    Q_OBJECT

private slots:
    void refresh_data() {
        QTest::addColumn<int>("users");
        QTest::addColumn<bool>("changing");
        for (int users : {300, 1000, 5000, 20000}) {
            QTest::addRow("%d unchanged", users) << users << false;
            QTest::addRow("%d changing", users) << users << true;
        }
    }

    void refresh() {
        QFETCH(int, users);
        QFETCH(bool, changing);
        UsersList list;
        const auto first = room(users, 0);
        const auto second = changing ? room(users, 1) : first;
        list.updateUsers(first);
        QSignalSpy reset(list.model(), &QAbstractItemModel::modelReset);
        bool flip = false;
        QBENCHMARK {
            list.updateUsers(flip ? first : second);
            flip = !flip;
        }
        if (reset.size() != 0) {
            qWarning("a refresh reset the model");
        }
    }
};

QTEST_GUILESS_MAIN(BenchUsersList)
#include "bench_users_list.moc"
