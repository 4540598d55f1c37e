#pragma once

#include "AmfValue.h"

#include <QString>

#include <optional>
#include <vector>

namespace rtmp {
// What the values of one message stand for with every reference expanded:
// how many values, and how many bytes of text and data they hold. A few
// bytes of references to references can describe a tree too large for
// anyone to walk or print, so readers count as they go and stop at a bound.
// All readers of one message share one budget, across the AMF3 switch too,
// so the bounds hold for the message as a whole.
class AmfBudget {
public:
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

private:
    qint64 m_values = 0;
    qint64 m_bytes = 0;
};

// The complex values a reader keeps for back references, each as what the
// reader makes the value from again (`Stored`). A reference counts as
// everything its value holds, in values and in bytes.
template <typename Stored> class AmfReferenceTable {
public:
    explicit AmfReferenceTable(AmfBudget& budget)
        : m_budget(budget) {}

    // A slot for a value whose reading has begun: references may name it
    // from now on, but only once it is complete.
    qsizetype reserve() {
        m_entries.push_back(Entry{{}, false, m_budget.values(), m_budget.bytes(), 1, 0});
        return qsizetype(m_entries.size()) - 1;
    }

    void complete(qsizetype index, Stored value) {
        Entry& entry = m_entries[size_t(index)];
        entry.value = std::move(value);
        entry.complete = true;
        entry.values = m_budget.values() - entry.firstValue + 1;
        entry.bytes = m_budget.bytes() - entry.firstByte;
    }

    // The value at `index`, counted again with all it holds; nothing, with
    // `error` set, when the index is out of range, names a value still being
    // read (a cycle), or goes over the budget.
    std::optional<Stored> resolve(qsizetype index, QString* error) {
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
        qint64 firstValue = 0; // the budget's counts when the entry was reserved
        qint64 firstByte = 0;
        qint64 values = 1; // the entry's value counted with its contents
        qint64 bytes = 0;
    };

    AmfBudget& m_budget;
    std::vector<Entry> m_entries;
};

using AmfReferences = AmfReferenceTable<AmfValue>;
} // namespace rtmp
