/*
 * Words the budget's overrun; with both bounds passed, the message names the value count.
 */
#include "AmfReferences.h"

namespace rtmp {
QString AmfBudget::error() const {
    if (m_values > maxValues) {
        return QStringLiteral("more than %1 values, references included").arg(maxValues);
    }
    return QStringLiteral("more than %1 bytes of text and data, references included").arg(maxBytes);
}
} // namespace rtmp
