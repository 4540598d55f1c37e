// Any bytes: decoding ends in a value list or an error, and whatever
// decodes must encode and decode again to the same values.
#include "Amf0.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto values = rtmp::amf0::decodeAll(reinterpret_cast<const char*>(data), qsizetype(size));
    if (values) {
        // Dates, integers and references all survive a second round as equal
        // values; a difference is a codec fault. Bytes are compared, not
        // values, so that NaN equals itself.
        const QByteArray written = rtmp::amf0::encode(*values);
        const auto again = rtmp::amf0::decodeAll(written);
        if (!again || rtmp::amf0::encode(*again) != written) {
            std::abort();
        }
    }
    return 0;
}
