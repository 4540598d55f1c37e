#pragma once

#include "AmfValue.h"

#include <QString>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace rtmp {
// What the values of one message stand for with every reference expanded:
// how many values, how many bytes of text and data they hold, and how deep
// they nest. A few bytes of references to references can describe a tree
// too large for anyone to walk or print, or one nested deeper than its
// bytes are, so readers count as they go and stop at a bound. All readers
// of one message share one budget, across the AMF3 switch too, so the
// bounds hold for the message as a whole.
class AmfBudget {
public:
    // The depth of the outermost value is 0.
    static constexpr int maxDepth = 64;
    static constexpr qint64 maxValues = 1 << 20;
    // Four times the largest message a connection accepts (text counts as
    // the UTF-16 it is held in).
    static constexpr qint64 maxBytes = qint64(32) << 20;

    // Adds to the counts; false past either bound, with error() saying which.
    bool count(qint64 values, qint64 bytes = 0) {
        m_values += values;
        m_bytes += bytes;
        return m_values <= maxValues && m_bytes <= maxBytes;
    }
    bool countText(const QString& text) { return count(0, 2 * qint64(text.size())); }
    qint64 values() const { return m_values; }
    qint64 bytes() const { return m_bytes; }
    QString error() const;

    // Notes a value read at `depth`: the deepest one read since the
    // innermost value still being read began tells how deep that one goes.
    void reach(int depth) { m_deepest = std::max(m_deepest, depth); }
    // Begins a value at `depth`; what it gives back goes to endValue.
    int beginValue(int depth) { return std::exchange(m_deepest, depth); }
    // How many levels below `depth` the value begun there reaches.
    int endValue(int depth, int outer) {
        const int height = m_deepest - depth;
        m_deepest = std::max(m_deepest, outer);
        return height;
    }

private:
    qint64 m_values = 0;
    qint64 m_bytes = 0;
    int m_deepest = 0;
};

// The complex values a reader keeps for back references, each as what the
// reader makes the value from again (`Stored`). A reference counts as
// everything its value holds, in values and in bytes, and nests it where
// the reference stands: a value that is within the depth bound where it was
// read may be referred to from a place too deep for it.
template <typename Stored> class AmfReferenceTable {
public:
    explicit AmfReferenceTable(AmfBudget& budget)
        : m_budget(budget) {}

    // A slot for a value whose reading has begun at `depth`: references may
    // name it from now on, but only once it is complete.
    qsizetype reserve(int depth) {
        Entry& entry = m_entries.emplace_back();
        entry.firstValue = m_budget.values();
        entry.firstByte = m_budget.bytes();
        entry.depth = depth;
        entry.outerDeepest = m_budget.beginValue(depth);
        return qsizetype(m_entries.size()) - 1;
    }

    void complete(qsizetype index, Stored value) {
        Entry& entry = m_entries[size_t(index)];
        entry.value = std::move(value);
        entry.complete = true;
        entry.values = m_budget.values() - entry.firstValue + 1;
        entry.bytes = m_budget.bytes() - entry.firstByte;
        entry.height = m_budget.endValue(entry.depth, entry.outerDeepest);
    }

    // The value at `index` for a reference at `depth`, counted again with
    // all it holds; nothing, with `error` set, when the index is out of
    // range, names a value still being read (a cycle), nests the value
    // deeper than the bound, or goes over the budget.
    std::optional<Stored> resolve(qsizetype index, int depth, QString* error) {
        if (index < 0 || index >= qsizetype(m_entries.size())) {
            *error = QStringLiteral("reference %1 out of range").arg(index);
            return std::nullopt;
        }
        const Entry& entry = m_entries[size_t(index)];
        // Values are copied, not shared, so a value cannot contain itself.
        if (!entry.complete) {
            *error = QStringLiteral("cyclic reference %1 is not supported").arg(index);
            return std::nullopt;
        }
        if (depth + entry.height > AmfBudget::maxDepth) {
            *error = QStringLiteral("reference %1 nests deeper than %2")
                         .arg(index)
                         .arg(AmfBudget::maxDepth);
            return std::nullopt;
        }
        m_budget.reach(depth + entry.height);
        // The reference itself has been counted by the reader already.
        if (!m_budget.count(entry.values - 1, entry.bytes)) {
            *error = m_budget.error();
            return std::nullopt;
        }
        return entry.value;
    }

private:
    struct Entry {
        Stored value;
        bool complete = false;
        int depth = 0;         // where the value was read
        qint64 firstValue = 0; // the budget's counts when the entry was reserved
        qint64 firstByte = 0;
        qint64 values = 1; // the entry's value counted with its contents
        qint64 bytes = 0;
        int outerDeepest = 0; // the budget's deepest level before it
        int height = 0;       // how many levels below depth its contents reach
    };

    AmfBudget& m_budget;
    std::vector<Entry> m_entries;
};

using AmfReferences = AmfReferenceTable<AmfValue>;
} // namespace rtmp
