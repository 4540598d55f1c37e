#include "Amf3.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rtmp::Amf3Reader reader(reinterpret_cast<const char*>(data), qsizetype(size));
    while (!reader.atEnd()) {
        const auto value = reader.read();
        if (!value) {
            break;
        }
        // What was read must write again and read back to the same bytes
        // (bytes, not values, so that NaN compares equal to itself).
        const QByteArray written = rtmp::amf3::encode(*value);
        const auto again = rtmp::amf3::decode(written);
        if (!again || rtmp::amf3::encode(*again) != written) {
            __builtin_trap();
        }
    }
    return 0;
}
