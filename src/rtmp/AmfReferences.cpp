#include "AmfReferences.h"

namespace rtmp {
QString AmfBudget::error() const {
    if (m_values > maxValues) {
        return QStringLiteral("more than %1 values, references included").arg(maxValues);
    }
    return QStringLiteral("more than %1 bytes of text and data, references included").arg(maxBytes);
}

qsizetype AmfReferences::reserve() {
    m_entries.push_back(Entry{false, m_budget.values(), m_budget.bytes(), 1, 0});
    m_values.emplaceBack();
    return m_values.size() - 1;
}

void AmfReferences::complete(qsizetype index, const AmfValue& value) {
    Entry& entry = m_entries[size_t(index)];
    m_values[index] = value;
    entry.complete = true;
    entry.values = m_budget.values() - entry.firstValue + 1;
    entry.bytes = m_budget.bytes() - entry.firstByte;
}

std::optional<AmfValue> AmfReferences::resolve(qsizetype index, QString* error) {
    if (index < 0 || index >= m_values.size()) {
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
    return m_values[index];
}
} // namespace rtmp
