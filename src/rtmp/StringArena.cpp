#include "StringArena.h"

namespace {
// References taken on a block at a time: a block holds at most
// blockUnits / 2 strings, so this is rarely topped up.
constexpr int referenceBatch = 1024;
} // namespace

void StringArena::release() {
    if (m_block) {
        // The arena's own reference goes with the unclaimed ones.
        const int held = m_unclaimed + 1;
        if (m_block->ref_.fetchAndAddOrdered(-held) == held) {
            QTypedArrayData<char16_t>::deallocate(m_block);
        }
    }
    m_block = nullptr;
    m_unclaimed = 0;
}

bool StringArena::ascii(const char* bytes, qsizetype length, qsizetype bound, QString& text) {
    // Each string ends in a zero as QString's own data does.
    if (!m_block || m_used + length + 1 > m_capacity) {
        release();
        const qsizetype units = qMax(length + 1, qMin(bound + 1, blockUnits));
        const auto [block, data] = QTypedArrayData<char16_t>::allocate(units);
        m_block = block;
        m_data = data;
        m_capacity = block->constAllocatedCapacity();
        m_used = 0;
    }
    // Widened and checked in one pass; text that is not ASCII leaves the
    // block as it was.
    char16_t* units = m_data + m_used;
    quint8 seen = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const quint8 byte = quint8(bytes[i]);
        seen |= byte;
        units[i] = byte;
    }
    if (seen & 0x80) {
        return false;
    }
    units[length] = 0;
    m_used += length + 1;
    if (m_unclaimed == 0) {
        m_block->ref_.fetchAndAddRelaxed(referenceBatch);
        m_unclaimed = referenceBatch;
    }
    --m_unclaimed;
    text = QString(
        QString::DataPointer(static_cast<QTypedArrayData<char16_t>*>(m_block), units, length));
    return true;
}
