#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <utility>

// A list model whose refresh applies the difference between the rows it
// shows and the new rows as removes, moves, inserts and changes, so that
// views keep their scroll position and delegates, and persistent indexes
// follow their rows. A refresh that changes nothing emits nothing.
//
// Row needs `QString key() const` (the identity that survives a refresh) and
// operator==. Rows sharing a key are told apart by their order of appearance.
template <typename Row> class DiffListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    const QList<Row>& rows() const { return m_rows; }

    void setRows(const QList<Row>& next) {
        const QList<Id> nextIds = identities(next);
        QHash<Id, qsizetype> nextIndex;
        nextIndex.reserve(nextIds.size());
        for (qsizetype i = 0; i < nextIds.size(); ++i) {
            nextIndex.insert(nextIds[i], i);
        }
        QList<Id> ids = identities(m_rows);
        removeGone(ids, nextIndex);
        reorderKept(ids, nextIds, nextIndex);
        insertNew(ids, next, nextIds);
        updateChanged(next);
    }

private:
    using Id = std::pair<QString, int>;

    static QList<Id> identities(const QList<Row>& rows) {
        QList<Id> ids;
        ids.reserve(rows.size());
        QHash<QString, int> seen;
        for (const Row& row : rows) {
            const QString key = row.key();
            ids.append({key, seen[key]++});
        }
        return ids;
    }

    void removeGone(QList<Id>& ids, const QHash<Id, qsizetype>& nextIndex) {
        // From the end, so that the indexes still to visit stay valid.
        qsizetype i = ids.size() - 1;
        while (i >= 0) {
            if (nextIndex.contains(ids[i])) {
                --i;
                continue;
            }
            const qsizetype last = i;
            while (i >= 0 && !nextIndex.contains(ids[i])) {
                --i;
            }
            const qsizetype first = i + 1;
            beginRemoveRows({}, int(first), int(last));
            m_rows.remove(first, last - first + 1);
            ids.remove(first, last - first + 1);
            endRemoveRows();
        }
    }

    // Rows on a longest increasing run of target positions stay where they
    // are; only the others move, which keeps the move signals close to the
    // fewest possible (one move for a row that jumps across the list).
    static QSet<Id> stableRows(const QList<Id>& ids, const QHash<Id, qsizetype>& nextIndex) {
        const qsizetype n = ids.size();
        QList<qsizetype> tails; // index into ids of the smallest tail of each run length
        QList<qsizetype> previous(n, -1);
        for (qsizetype i = 0; i < n; ++i) {
            const qsizetype target = nextIndex.value(ids[i]);
            qsizetype lo = 0;
            qsizetype hi = tails.size();
            while (lo < hi) {
                const qsizetype mid = (lo + hi) / 2;
                if (nextIndex.value(ids[tails[mid]]) < target) {
                    lo = mid + 1;
                } else {
                    hi = mid;
                }
            }
            previous[i] = lo > 0 ? tails[lo - 1] : -1;
            if (lo == tails.size()) {
                tails.append(i);
            } else {
                tails[lo] = i;
            }
        }
        QSet<Id> stable;
        for (qsizetype i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous[i]) {
            stable.insert(ids[i]);
        }
        return stable;
    }

    void reorderKept(QList<Id>& ids, const QList<Id>& nextIds,
                     const QHash<Id, qsizetype>& nextIndex) {
        const QSet<Id> stable = stableRows(ids, nextIndex);
        if (ids.size() - stable.size() > maxSingleMoves) {
            relayout(ids, nextIndex);
            return;
        }
        const QSet<Id> kept(ids.cbegin(), ids.cend());
        const qsizetype count = ids.size();
        qsizetype position = 0;
        for (const Id& target : nextIds) {
            if (!kept.contains(target)) {
                continue;
            }
            if (stable.contains(target)) {
                // Everything between here and the target is a row that moves
                // later; park it at the end until its turn comes.
                while (ids[position] != target) {
                    moveRow(ids, position, count - 1);
                }
            } else {
                moveRow(ids, ids.indexOf(target, position), position);
            }
            ++position;
        }
    }

    // Each single move shifts the rows between its ends, so many of them in
    // a long list would cost rows × moves. Past this many, the new order is
    // announced as one layout change instead: persistent indexes (and with
    // them the views' current rows) still follow their rows, at a cost
    // linear in the rows.
    static constexpr qsizetype maxSingleMoves = 64;

    void relayout(QList<Id>& ids, const QHash<Id, qsizetype>& nextIndex) {
        emit this->layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        QList<qsizetype> order(ids.size());
        for (qsizetype i = 0; i < ids.size(); ++i) {
            order[i] = i;
        }
        std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            return nextIndex.value(ids[a]) < nextIndex.value(ids[b]);
        });
        QList<qsizetype> newPosition(ids.size());
        QList<Row> rows;
        QList<Id> reordered;
        rows.reserve(ids.size());
        reordered.reserve(ids.size());
        for (qsizetype to = 0; to < order.size(); ++to) {
            newPosition[order[to]] = to;
            rows.append(std::move(m_rows[order[to]]));
            reordered.append(ids[order[to]]);
        }
        const QModelIndexList before = this->persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& index : before) {
            after.append(this->index(int(newPosition[index.row()])));
        }
        m_rows = std::move(rows);
        ids = std::move(reordered);
        this->changePersistentIndexList(before, after);
        emit this->layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    void moveRow(QList<Id>& ids, qsizetype from, qsizetype to) {
        if (from == to) {
            return;
        }
        // beginMoveRows takes the row the moved one goes before, counted
        // before the move.
        const qsizetype before = to > from ? to + 1 : to;
        beginMoveRows({}, int(from), int(from), {}, int(before));
        m_rows.move(from, to);
        ids.move(from, to);
        endMoveRows();
    }

    void insertNew(QList<Id>& ids, const QList<Row>& next, const QList<Id>& nextIds) {
        const QSet<Id> kept(ids.cbegin(), ids.cend());
        qsizetype i = 0;
        while (i < nextIds.size()) {
            if (kept.contains(nextIds[i])) {
                ++i;
                continue;
            }
            const qsizetype first = i;
            while (i < nextIds.size() && !kept.contains(nextIds[i])) {
                ++i;
            }
            beginInsertRows({}, int(first), int(i - 1));
            for (qsizetype j = first; j < i; ++j) {
                m_rows.insert(j, next[j]);
                ids.insert(j, nextIds[j]);
            }
            endInsertRows();
        }
    }

    void updateChanged(const QList<Row>& next) {
        qsizetype i = 0;
        while (i < next.size()) {
            if (m_rows[i] == next[i]) {
                ++i;
                continue;
            }
            const qsizetype first = i;
            while (i < next.size() && !(m_rows[i] == next[i])) {
                m_rows[i] = next[i];
                ++i;
            }
            emit this->dataChanged(this->index(int(first)), this->index(int(i - 1)));
        }
    }

    QList<Row> m_rows;
};
