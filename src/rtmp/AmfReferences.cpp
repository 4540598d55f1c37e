#include "AmfReferences.h"

namespace rtmp {
bool AmfReferences::count(qint64 values, QString* error) {
    m_values += values;
    if (m_values > maxValues) {
        *error = QStringLiteral("more than %1 values, references included").arg(maxValues);
        return false;
    }
    return true;
}

qsizetype AmfReferences::reserve() {
    m_entries.append(Entry{{}, false, m_values, 1});
    return m_entries.size() - 1;
}

void AmfReferences::complete(qsizetype index, const AmfValue& value) {
    Entry& entry = m_entries[index];
    entry.value = value;
    entry.complete = true;
    entry.values = m_values - entry.firstValue + 1;
}

std::optional<AmfValue> AmfReferences::resolve(qsizetype index, QString* error) {
    if (index < 0 || index >= m_entries.size()) {
        *error = QStringLiteral("reference %1 out of range").arg(index);
        return std::nullopt;
    }
    // Values are copied, not shared, so a value cannot contain itself.
    if (!m_entries[index].complete) {
        *error = QStringLiteral("cyclic reference %1 is not supported").arg(index);
        return std::nullopt;
    }
    // The reference itself has been counted by the reader already.
    if (!count(m_entries[index].values - 1, error)) {
        return std::nullopt;
    }
    return m_entries[index].value;
}
} // namespace rtmp
