#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>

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
        // The usual refresh keeps every row where it was: only changes.
        if (sameKeys(next)) {
            updateChanged(next);
            return;
        }
        // One hash operation per new row and one per shown row: the new
        // rows' identities, and for each key the last new row holding it,
        // from which earlier rows of the same key are reached by a chain.
        QList<Id> nextIds;
        nextIds.reserve(next.size());
        QList<qsizetype> previousSame(next.size(), gone);
        QHash<QString, qsizetype> lastWithKey; // position + 1, so that 0 is none
        lastWithKey.reserve(next.size());
        for (qsizetype i = 0; i < next.size(); ++i) {
            QString key = next[i].key();
            qsizetype& last = lastWithKey[key];
            previousSame[i] = last - 1;
            nextIds.append({std::move(key), last > 0 ? nextIds[last - 1].second + 1 : 0});
            last = i + 1;
        }
        // Where each shown row is in `next`, or gone; from here on rows are
        // followed by these positions alone, without another lookup.
        QList<qsizetype> targets(m_ids.size());
        for (qsizetype i = 0; i < m_ids.size(); ++i) {
            qsizetype at = lastWithKey.value(m_ids[i].first) - 1;
            while (at >= 0 && nextIds[at].second > m_ids[i].second) {
                at = previousSame[at];
            }
            targets[i] = at >= 0 && nextIds[at].second == m_ids[i].second ? at : gone;
        }
        removeGone(targets);
        reorderKept(targets, next.size());
        insertNew(targets, next);
        m_ids = std::move(nextIds);
        updateChanged(next);
    }

private:
    // A row's key and how many rows before it share that key.
    using Id = std::pair<QString, int>;
    static constexpr qsizetype gone = -1;

    bool sameKeys(const QList<Row>& next) const {
        if (next.size() != m_ids.size()) {
            return false;
        }
        for (qsizetype i = 0; i < next.size(); ++i) {
            if (!(next[i].key() == m_ids[i].first)) {
                return false;
            }
        }
        return true;
    }

    void removeGone(QList<qsizetype>& targets) {
        // From the end, so that the indexes still to visit stay valid.
        qsizetype i = targets.size() - 1;
        while (i >= 0) {
            if (targets[i] != gone) {
                --i;
                continue;
            }
            const qsizetype last = i;
            while (i >= 0 && targets[i] == gone) {
                --i;
            }
            const qsizetype first = i + 1;
            beginRemoveRows({}, int(first), int(last));
            m_rows.remove(first, last - first + 1);
            targets.remove(first, last - first + 1);
            endRemoveRows();
        }
    }

    // Rows on a longest increasing run of target positions stay where they
    // are; only the others move, which keeps the move signals close to the
    // fewest possible (one move for a row that jumps across the list).
    // Returns, for each position of the new rows, whether its row stays.
    static QList<bool> stableTargets(const QList<qsizetype>& targets, qsizetype nextCount) {
        const qsizetype n = targets.size();
        QList<qsizetype> tails; // index into targets of the smallest tail of each run length
        QList<qsizetype> previous(n, -1);
        for (qsizetype i = 0; i < n; ++i) {
            const auto at = std::lower_bound(
                tails.cbegin(), tails.cend(), targets[i],
                [&](qsizetype tail, qsizetype target) { return targets[tail] < target; });
            const qsizetype length = at - tails.cbegin();
            previous[i] = length > 0 ? tails[length - 1] : -1;
            if (length == tails.size()) {
                tails.append(i);
            } else {
                tails[length] = i;
            }
        }
        QList<bool> stable(nextCount, false);
        for (qsizetype i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous[i]) {
            stable[targets[i]] = true;
        }
        return stable;
    }

    void reorderKept(QList<qsizetype>& targets, qsizetype nextCount) {
        const QList<bool> stable = stableTargets(targets, nextCount);
        const qsizetype staying = std::count(stable.cbegin(), stable.cend(), true);
        if (targets.size() - staying > maxSingleMoves) {
            relayout(targets, nextCount);
            return;
        }
        QList<bool> kept(nextCount, false);
        for (qsizetype target : targets) {
            kept[target] = true;
        }
        const qsizetype count = targets.size();
        qsizetype position = 0;
        for (qsizetype target = 0; target < nextCount; ++target) {
            if (!kept[target]) {
                continue;
            }
            if (stable[target]) {
                // Everything between here and the target is a row that moves
                // later; park it at the end until its turn comes.
                while (targets[position] != target) {
                    moveRow(targets, position, count - 1);
                }
            } else {
                moveRow(targets, targets.indexOf(target, position), position);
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

    void relayout(QList<qsizetype>& targets, qsizetype nextCount) {
        emit this->layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // The targets are distinct positions of the new rows, so walking
        // those positions in order gives the kept rows' new order directly.
        QList<qsizetype> rowAt(nextCount, gone);
        for (qsizetype i = 0; i < targets.size(); ++i) {
            rowAt[targets[i]] = i;
        }
        QList<qsizetype> newPosition(targets.size());
        QList<Row> rows;
        rows.reserve(targets.size());
        for (qsizetype target = 0; target < nextCount; ++target) {
            if (rowAt[target] == gone) {
                continue;
            }
            newPosition[rowAt[target]] = rows.size();
            targets[rows.size()] = target;
            rows.append(std::move(m_rows[rowAt[target]]));
        }
        const QModelIndexList before = this->persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& index : before) {
            after.append(this->index(int(newPosition[index.row()])));
        }
        m_rows = std::move(rows);
        this->changePersistentIndexList(before, after);
        emit this->layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    void moveRow(QList<qsizetype>& targets, qsizetype from, qsizetype to) {
        if (from == to) {
            return;
        }
        // beginMoveRows takes the row the moved one goes before, counted
        // before the move.
        const qsizetype before = to > from ? to + 1 : to;
        beginMoveRows({}, int(from), int(from), {}, int(before));
        m_rows.move(from, to);
        targets.move(from, to);
        endMoveRows();
    }

    // The kept rows are in their new order now, so the rows still missing
    // are the gaps between their targets.
    void insertNew(const QList<qsizetype>& targets, const QList<Row>& next) {
        qsizetype position = 0;
        for (qsizetype k = 0; k <= targets.size(); ++k) {
            const qsizetype upTo = k < targets.size() ? targets[k] : next.size();
            if (position < upTo) {
                beginInsertRows({}, int(position), int(upTo - 1));
                m_rows.insert(position, upTo - position, Row());
                std::copy(next.cbegin() + position, next.cbegin() + upTo,
                          m_rows.begin() + position);
                endInsertRows();
            }
            position = upTo + 1;
        }
    }

    // The rows are in place now; the model takes `next` itself (shared, not
    // copied row by row) and tells of the runs of rows that differ.
    void updateChanged(const QList<Row>& next) {
        QList<std::pair<qsizetype, qsizetype>> changed;
        const QList<Row>& shown = m_rows;
        qsizetype i = 0;
        while (i < next.size()) {
            if (shown[i] == next[i]) {
                ++i;
                continue;
            }
            const qsizetype first = i;
            while (i < next.size() && !(shown[i] == next[i])) {
                ++i;
            }
            changed.append({first, i - 1});
        }
        m_rows = next;
        for (const auto& [first, last] : changed) {
            emit this->dataChanged(this->index(int(first)), this->index(int(last)));
        }
    }

    QList<Row> m_rows;
    QList<Id> m_ids; // the identities of m_rows, kept between refreshes
};
