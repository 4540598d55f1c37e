#pragma once

#include "AmfValue.h"

#include <QList>
#include <QString>

#include <optional>

namespace rtmp {
// The complex values a reader keeps for back references, and the count of
// values its buffer stands for. A reference counts as everything its value
// holds, so a few bytes of references to references cannot describe a tree
// too large for anyone to walk.
class AmfReferences {
public:
    static constexpr qint64 maxValues = 1 << 20;

    // Adds `values` to the count; false, with `error` set, past maxValues.
    bool count(qint64 values, QString* error);
    // A slot for a value whose reading has begun: references may name it
    // from now on, but only once it is complete.
    qsizetype reserve();
    void complete(qsizetype index, const AmfValue& value);
    // The value at `index`, counted again with all it holds; nothing, with
    // `error` set, when the index is out of range, names a value still being
    // read (a cycle), or goes over the count.
    std::optional<AmfValue> resolve(qsizetype index, QString* error);

private:
    struct Entry {
        AmfValue value;
        bool complete = false;
        qint64 firstValue = 0; // the count when the entry was reserved
        qint64 values = 1;     // the entry's value counted with its contents
    };

    QList<Entry> m_entries;
    qint64 m_values = 0;
};
} // namespace rtmp
