#include "AmfReferences.h"

namespace rtmp {
QString AmfBudget::error() const {
    if (m_values > maxValues) {
        return QStringLiteral("more than %1 values, references included").arg(maxValues);
    }
    return QStringLiteral("more than %1 bytes of text and data, references included").arg(maxBytes);
}

qsizetype AmfReferences::reserve() {
    m_entries.append(Entry{{}, false, m_budget.values(), m_budget.bytes(), 1, 0});
    return m_entries.size() - 1;
}

void AmfReferences::complete(qsizetype index, const AmfValue& value) {
    Entry& entry = m_entries[index];
    entry.value = value;
    entry.complete = true;
    entry.values = m_budget.values() - entry.firstValue + 1;
    entry.bytes = m_budget.bytes() - entry.firstByte;
}

std::optional<AmfValue> AmfReferences::resolve(qsizetype index, QString* error) {
    if (index < 0 || index >= m_entries.size()) {
        *error = QStringLiteral("reference %1 out of range").arg(index);
        return std::nullopt;
    }
    const Entry& entry = m_entries[index];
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
} // namespace rtmp
