#include "StringArena.h"

#include <cstring>

namespace {
// References taken on a block at a time: a block holds at most
// blockUnits / 2 strings, so this is rarely topped up.
constexpr int referenceBatch = 1024;

// The compiler's portable vectors: eight bytes widen to eight UTF-16 units
// in a couple of instructions on any target.
using EightBytes = quint8 __attribute__((vector_size(8)));
using EightUnits = quint16 __attribute__((vector_size(16)));

// Widens the eight bytes at `in` to `out`; the bytes as one word, to check.
quint64 widenEight(const quint8* in, char16_t* out) {
    EightBytes bytes;
    std::memcpy(&bytes, in, sizeof bytes);
    const EightUnits units = __builtin_convertvector(bytes, EightUnits);
    std::memcpy(out, &units, sizeof units);
    quint64 word;
    std::memcpy(&word, in, sizeof word);
    return word;
}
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
    // Widened and checked eight bytes at a time where there are eight, the
    // last eight overlapping the ones before; text that is not ASCII leaves
    // the block as it was (what was written past its end is not used).
    const auto* in = reinterpret_cast<const quint8*>(bytes);
    char16_t* units = m_data + m_used;
    quint64 seen = 0;
    if (length >= 8) {
        for (qsizetype i = 0;; i += 8) {
            const qsizetype at = qMin(i, length - 8);
            seen |= widenEight(in + at, units + at);
            if (at == length - 8) {
                break;
            }
        }
    } else {
        for (qsizetype i = 0; i < length; ++i) {
            seen |= in[i];
            units[i] = in[i];
        }
    }
    if (seen & 0x8080808080808080ull) {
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
