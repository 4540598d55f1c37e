/*
 * Checks that DiffListModel turns a new list of rows into few signals that fit the change, while
 * persistent indexes go on following their rows. Model is a small concrete model over Row, and
 * applyAndCheck() sets the rows and compares the indexes held before and after. Spies counts what
 * the model emits; a test makes it after the first setRows(), so that the filling is not counted.
 * Model testers watch the signals for consistency along the way.
 */
#include "DiffListModel.h"
#include "support/ModelChecks.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

namespace {

struct Row {
    QString name;
    int value = 0;

    // The key tells which row is which, while operator== compares the value too. Two rows with one
    // name and different values are thus the same row changed, not one removed and one inserted.
    QString key() const { return name; }
    bool operator==(const Row&) const = default;
};

class Model : public DiffListModel<Row> {
public:
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || role != Qt::DisplayRole) {
            return {};
        }
        return rows().at(index.row()).name;
    }
};

// One row for each character, all with value 0: "aab" gives two rows with the key "a" and one with
// "b".
QList<Row> rowsOf(const QString& names) {
    QList<Row> rows;
    for (QChar c : names) {
        rows.append({QString(c), 0});
    }
    return rows;
}

struct Spies {
    explicit Spies(QAbstractItemModel* model)
        : inserted(model, &QAbstractItemModel::rowsInserted)
        , removed(model, &QAbstractItemModel::rowsRemoved)
        , moved(model, &QAbstractItemModel::rowsMoved)
        , changed(model, &QAbstractItemModel::dataChanged)
        , reset(model, &QAbstractItemModel::modelReset)
        , layout(model, &QAbstractItemModel::layoutChanged) {}
    QSignalSpy inserted, removed, moved, changed, reset, layout;
};

} // namespace

class TestDiffListModel : public QObject {
    Q_OBJECT

    // Every kept row's persistent index must still point at that row.
    static void applyAndCheck(Model& model, const QList<Row>& next) {
        // The name is held beside the index, since an index whose row was removed can no longer
        // tell what it pointed at.
        QList<std::pair<QString, QPersistentModelIndex>> held;
        for (int i = 0; i < model.rowCount(); ++i) {
            held.append({model.rows().at(i).name, QPersistentModelIndex(model.index(i))});
        }
        model.setRows(next);
        QCOMPARE(model.rows(), next);
        for (const auto& [name, index] : held) {
            // Rows are matched by name alone. With duplicate names this holds only while no copy
            // is dropped, which is so in the rows of refresh_data().
            const bool kept = std::any_of(next.cbegin(), next.cend(),
                                          [&](const Row& r) { return r.name == name; });
            QCOMPARE(index.isValid(), kept);
            if (kept) {
                QCOMPARE(index.data().toString(), name);
            }
        }
    }

private slots:
    // A reorder of many rows in a long list is one layout change, not a
    // move per row, and not a reset: the rows' indexes still follow them.
    void largeReorderIsOneLayoutChange() {
        QList<Row> rows;
        for (int i = 0; i < 1000; ++i) {
            rows.append({QStringLiteral("row%1").arg(i), i});
        }
        Model model;
        QAbstractItemModelTester tester(&model);
        model.setRows(rows);
        QList<Row> reversed(rows.crbegin(), rows.crend());
        // Entry 500 of the reversed list is "row499". Dropping it leaves 999 rows to reorder and
        // one to remove, hence one layout change and one removal below.
        reversed.removeAt(500);
        Spies spies(&model);
        applyAndCheck(model, reversed);
        QCOMPARE(spies.layout.size(), 1);
        QCOMPARE(spies.moved.size(), 0);
        QCOMPARE(spies.reset.size(), 0);
        QCOMPARE(spies.removed.size(), 1);
    }

    void refresh_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("inserts");
        QTest::addColumn<int>("removes");
        QTest::addColumn<int>("moves");

        // The counts are signals, not rows: three rows inserted side by side are one insert.
        QTest::newRow("fill") << ""
                              << "abc" << 1 << 0 << 0;
        QTest::newRow("empty") << "abc"
                               << "" << 0 << 1 << 0;
        QTest::newRow("one added in the middle") << "abd"
                                                 << "abcd" << 1 << 0 << 0;
        // The new rows a, c and e are kept apart by b and d, so they take three inserts.
        QTest::newRow("two runs added") << "bd"
                                        << "abcde" << 3 << 0 << 0;
        QTest::newRow("runs removed") << "abcdef"
                                      << "bdf" << 0 << 3 << 0;
        // Moving e once is enough; moving a to d behind it would take more signals than the one
        // allowed.
        QTest::newRow("last to first") << "abcde"
                                       << "eabcd" << 0 << 0 << 1;
        QTest::newRow("first to last") << "abcde"
                                       << "bcdea" << 0 << 0 << 1;
        QTest::newRow("swap neighbours") << "abcd"
                                         << "abdc" << 0 << 0 << 1;
        // Here c goes, x comes, and d moves in front of a: one signal of each kind.
        QTest::newRow("move, insert and remove") << "abcde"
                                                 << "xdabe" << 1 << 1 << 1;
        QTest::newRow("all replaced") << "abc"
                                      << "xyz" << 1 << 1 << 0;
        // The two rows named "a" are paired one for one with the two in the new list, so only b
        // moves.
        QTest::newRow("duplicate keys") << "aab"
                                        << "baa" << 0 << 0 << 1;
        QTest::newRow("duplicate added") << "ab"
                                         << "aba" << 1 << 0 << 0;
    }

    void refresh() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, inserts);
        QFETCH(int, removes);
        QFETCH(int, moves);
        Model model;
        ModelTester tester(&model);
        model.setRows(rowsOf(before));
        Spies spies(&model);
        applyAndCheck(model, rowsOf(after));
        QCOMPARE(spies.inserted.size(), inserts);
        QCOMPARE(spies.removed.size(), removes);
        QCOMPARE(spies.moved.size(), moves);
        QCOMPARE(spies.reset.size(), 0);
        QCOMPARE(spies.layout.size(), 0);
    }

    void unchangedRefreshEmitsNothing() {
        Model model;
        ModelTester tester(&model);
        model.setRows(rowsOf("abcde"));
        Spies spies(&model);
        model.setRows(rowsOf("abcde"));
        QCOMPARE(spies.inserted.size() + spies.removed.size() + spies.moved.size() +
                     spies.changed.size() + spies.reset.size() + spies.layout.size(),
                 0);
    }

    void changedValuesAreOneSignalPerRun() {
        Model model;
        ModelTester tester(&model);
        model.setRows(rowsOf("abcde"));
        QList<Row> next = rowsOf("abcde");
        next[1].value = 1;
        next[2].value = 1;
        next[4].value = 1;
        Spies spies(&model);
        model.setRows(next);
        QCOMPARE(model.rows(), next);
        // Rows 1 and 2 are neighbours and share one signal; row 3 is unchanged and parts them from
        // row 4. The first two arguments of dataChanged are the first and last index of the run.
        QCOMPARE(spies.changed.size(), 2);
        QCOMPARE(spies.changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(spies.changed.at(0).at(1).toModelIndex().row(), 2);
        QCOMPARE(spies.changed.at(1).at(0).toModelIndex().row(), 4);
        QCOMPARE(spies.inserted.size() + spies.removed.size() + spies.moved.size(), 0);
    }

    // Many shuffles with additions, removals and changes, from a fixed seed:
    // the model must end equal to the new rows with consistent signals.
    void randomRefreshes() {
        Model model;
        ModelTester tester(&model);
        QRandomGenerator random(20240601);
        const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
        for (int round = 0; round < 300; ++round) {
            QList<Row> next;
            for (QChar c : alphabet) {
                // A letter is in a round with a chance of two in three and gets the value 0 or 1,
                // so from round to round rows come, go and change.
                if (random.bounded(3) != 0) {
                    next.append({QString(c), int(random.bounded(2))});
                }
            }
            // Shuffles from the end. The upper bound of bounded() is exclusive, so i + 1 lets a
            // row also stay where it is.
            for (qsizetype i = next.size() - 1; i > 0; --i) {
                next.swapItemsAt(i, random.bounded(i + 1));
            }
            applyAndCheck(model, next);
            // A failed QCOMPARE in applyAndCheck() leaves only that helper, so without this test
            // the remaining rounds would run on after a failure.
            if (QTest::currentTestFailed()) {
                return;
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestDiffListModel)
#include "tst_diff_list_model.moc"
