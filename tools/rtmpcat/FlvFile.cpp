/*
 * Splits an FLV file held in memory into its audio, video and script tags. After the file header,
 * parse walks from tag to tag, reading big-endian fields through u24 and u32, and checks the
 * remaining length before each read. An error ends the walk with nullopt and drops the tags
 * gathered so far, while oddities go to the optional warnings list and the walk continues.
 */
#include "FlvFile.h"

#include <QStringList>

namespace flv {

namespace {
quint32 u24(const char* p) {
    // The cast to quint8 comes before the shift because char may be signed, and a byte of 0x80 or
    // more would otherwise spread its sign bit. The bytes 01 02 03 give 66051.
    return quint32(quint8(p[0])) << 16 | quint32(quint8(p[1])) << 8 | quint8(p[2]);
}
quint32 u32(const char* p) {
    return quint32(quint8(p[0])) << 24 | u24(p + 1);
}
} // namespace

std::optional<QList<FlvTag>> parse(const QByteArray& data, QString* error, QStringList* warnings) {
    const auto fail = [error](const QString& message) {
        if (error) {
            *error = message;
        }
        return std::nullopt;
    };
    const char* bytes = data.constData();
    const qsizetype size = data.size();
    // Nine bytes are the least that lets the header size at offsets 5 to 8 be read.
    if (size < 9 || !data.startsWith("FLV")) {
        return fail(QStringLiteral("not an FLV file"));
    }
    const quint32 headerSize = u32(bytes + 5);
    if (headerSize < 9 || headerSize > quint64(size)) {
        return fail(QStringLiteral("FLV header size %1 is out of range").arg(headerSize));
    }
    qsizetype pos = headerSize;
    if (size - pos < 4) {
        return fail(QStringLiteral("file ends before the first previous-tag size"));
    }
    pos += 4; // PreviousTagSize0, always zero

    QList<FlvTag> tags;
    while (pos < size) {
        if (size - pos < 11) {
            return fail(QStringLiteral("truncated tag header at offset %1").arg(pos));
        }
        const char* tag = bytes + pos;
        const quint8 flags = quint8(tag[0]);
        const quint32 dataSize = u24(tag + 1);
        // The fourth byte extends the 24-bit timestamp upwards.
        const quint32 timestamp = u24(tag + 4) | quint32(quint8(tag[7])) << 24;
        // The check above keeps the left side from going negative, and the 64-bit sum cannot wrap.
        // With 100 data bytes, at least 104 must follow the 11-byte tag header.
        if (quint64(size - pos - 11) < quint64(dataSize) + 4) {
            return fail(QStringLiteral("truncated tag at offset %1 (%2 data bytes announced)")
                            .arg(pos)
                            .arg(dataSize));
        }
        const quint32 previous = u32(tag + 11 + dataSize);
        if (previous != dataSize + 11 && warnings) {
            warnings->append(QStringLiteral("previous-tag size %1 after the tag at offset %2, "
                                            "expected %3")
                                 .arg(previous)
                                 .arg(pos)
                                 .arg(dataSize + 11));
        }
        // The low five bits are the type and 0x20 marks encryption, so flags of 0x29 mean an
        // encrypted tag of type 9.
        const quint8 type = flags & 0x1f;
        if (flags & 0x20) {
            if (warnings) {
                warnings->append(QStringLiteral("skipped an encrypted tag at offset %1").arg(pos));
            }
        } else if (type == 8 || type == 9 || type == 18) {
            tags.append({type, timestamp, data.mid(pos + 11, dataSize)});
        }
        pos += 11 + qsizetype(dataSize) + 4;
    }
    return tags;
}

} // namespace flv
