/*
 * Reads loosely typed server values as plain booleans and counts, falling back to false or 0 for a
 * wrong type.
 */
#include "RecordFields.h"

#include <algorithm>
#include <cmath>

namespace RecordFields {
bool isRecord(const rtmp::AmfValue& value) {
    return value.isObject() || (value.isArray() && value.toArray().ecma);
}

bool isTrue(const rtmp::AmfValue& value) {
    return value.isBool() && value.toBool();
}

qint64 count(const rtmp::AmfValue& value) {
    return value.isNumber() ? count(value.toNumber()) : 0;
}

qint64 count(double number) {
    constexpr double largest = 1e15;
    if (!std::isfinite(number) || number < 0) {
        return 0;
    }
    // The cap keeps the conversion within qint64: 1e18 becomes 1e15, and 3.9 becomes 3.
    return qint64(std::min(number, largest));
}
} // namespace RecordFields
