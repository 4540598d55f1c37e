#include "StringArena.h"

std::optional<QString> StringArena::ascii(const char* bytes, qsizetype length, qsizetype bound) {
    // Each string ends in a zero as QString's own data does.
    if (!m_block.d_ptr() || m_used + length + 1 > m_block.constAllocatedCapacity()) {
        const qsizetype units = qMax(length + 1, qMin(bound + 1, blockUnits));
        m_block = QArrayDataPointer<char16_t>(QTypedArrayData<char16_t>::allocate(units));
        m_used = 0;
    }
    // Widened and checked in one pass; text that is not ASCII leaves the
    // block as it was.
    char16_t* text = m_block.data() + m_used;
    quint8 seen = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const quint8 byte = quint8(bytes[i]);
        seen |= byte;
        text[i] = byte;
    }
    if (seen & 0x80) {
        return std::nullopt;
    }
    text[length] = 0;
    m_used += length + 1;
    m_block.d_ptr()->ref();
    return QString(QString::DataPointer(m_block.d_ptr(), text, length));
}
