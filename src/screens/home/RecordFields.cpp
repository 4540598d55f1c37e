#include "RecordFields.h"

#include <algorithm>
#include <cmath>

namespace RecordFields {
bool isTrue(const rtmp::AmfValue& value) {
    return value.isBool() && value.toBool();
}

qint64 count(const rtmp::AmfValue& value) {
    constexpr double largest = 1e15;
    const double number = value.toNumber();
    if (!value.isNumber() || !std::isfinite(number) || number < 0) {
        return 0;
    }
    return qint64(std::min(number, largest));
}
} // namespace RecordFields
