/*
 * Walks a JPEG's markers without decoding any picture data. isComplete() steps over each segment
 * by its stated length and hands what follows a scan header to skipScanData(), which returns the
 * offset of the next marker so the walk resumes there. Only an end marker reached this way counts.
 */
#include "JpegStructure.h"

#include <cstring>

namespace {
constexpr unsigned char markerByte = 0xFF;
constexpr unsigned char startOfImage = 0xD8;
constexpr unsigned char endOfImage = 0xD9;
constexpr unsigned char startOfScan = 0xDA;
constexpr unsigned char temporary = 0x01;
constexpr unsigned char stuffed = 0x00;

bool isRestart(unsigned char marker) {
    return marker >= 0xD0 && marker <= 0xD7;
}

// From just after a scan header to the next marker that is not part of the
// entropy-coded data; -1 when the data runs out first.
qsizetype skipScanData(const unsigned char* data, qsizetype size, qsizetype at) {
    while (at < size) {
        const void* next = std::memchr(data + at, markerByte, size_t(size - at));
        if (!next) {
            return -1;
        }
        at = static_cast<const unsigned char*>(next) - data;
        if (at + 1 >= size) {
            return -1;
        }
        const unsigned char following = data[at + 1];
        // In scan data FF 00 stands for a data byte and FF D0 to FF D7 are restart markers, so
        // neither ends the scan.
        if (following == stuffed || isRestart(following)) {
            at += 2;
        } else if (following == markerByte) {
            // Step one byte only: the second FF may itself begin the marker, as in FF FF D9.
            at += 1;
        } else {
            return at;
        }
    }
    return -1;
}
} // namespace

bool JpegStructure::isComplete(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size < 4 || data[0] != markerByte || data[1] != startOfImage) {
        return false;
    }
    qsizetype at = 2;
    while (at < size) {
        if (data[at] != markerByte) {
            return false;
        }
        while (at < size && data[at] == markerByte) {
            ++at;
        }
        if (at >= size) {
            return false;
        }
        const unsigned char marker = data[at++];
        if (marker == endOfImage) {
            return true;
        }
        if (marker == temporary || isRestart(marker)) {
            continue;
        }
        if (at + 2 > size) {
            return false;
        }
        // The big-endian length counts its own two bytes: 00 10 gives 16, so `at` moves 16 bytes
        // on from the length field, and anything below 2 is malformed.
        const qsizetype length = (qsizetype(data[at]) << 8) | data[at + 1];
        if (length < 2 || at + length > size) {
            return false;
        }
        at += length;
        if (marker == startOfScan) {
            at = skipScanData(data, size, at);
            if (at < 0) {
                return false;
            }
        }
    }
    return false;
}
