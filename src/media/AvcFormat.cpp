/*
 * Converts H.264 between two ways of marking NAL units: the start codes of an Annex B stream, and
 * the length prefixes of AVC tags with their separate configuration record. For sending,
 * splitAnnexB() yields units in the form that avcConfigurationRecord() and lengthPrefixed() pack.
 * For receiving, parseAvcConfiguration() gives the length size that isWellFormedNalUnits() needs.
 * The functions keep no state between calls.
 */
#include "AvcFormat.h"

namespace media {

namespace {
quint32 readBigEndian(const char* bytes, int count) {
    quint32 value = 0;
    for (int i = 0; i < count; ++i) {
        value = (value << 8) | quint8(bytes[i]);
    }
    return value;
}

void appendBigEndian(QByteArray& out, quint32 value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        out.append(char((value >> (8 * i)) & 0xFF));
    }
}
} // namespace

std::optional<AvcConfiguration> parseAvcConfiguration(const QByteArray& record) {
    // Seven bytes are the five fixed ones and the two set counts.
    if (record.size() < 7 || record[0] != 1) {
        return std::nullopt;
    }
    AvcConfiguration config;
    // The low two bits hold the size minus one, so 0xFF gives 4; the format does not allow a size
    // of 3.
    config.nalLengthSize = (quint8(record[4]) & 0x03) + 1;
    if (config.nalLengthSize == 3) {
        return std::nullopt;
    }
    qsizetype at = 5;
    const auto readSets = [&](QList<QByteArray>& sets, int count) {
        for (int i = 0; i < count; ++i) {
            if (at + 2 > record.size()) {
                return false;
            }
            const qsizetype length = readBigEndian(record.constData() + at, 2);
            at += 2;
            if (length == 0 || at + length > record.size()) {
                return false;
            }
            sets.append(record.mid(at, length));
            at += length;
        }
        return true;
    };
    // Each count byte is read, and the position moved past it, before readSets() runs; the size
    // check between the two calls catches a record that ends after its SPS.
    if (!readSets(config.sequenceParameterSets, quint8(record[at++]) & 0x1F) ||
        at >= record.size() || !readSets(config.pictureParameterSets, quint8(record[at++]))) {
        return std::nullopt;
    }
    if (config.sequenceParameterSets.isEmpty() || config.pictureParameterSets.isEmpty()) {
        return std::nullopt;
    }
    return config;
}

QByteArray avcConfigurationRecord(const QList<QByteArray>& sps, const QList<QByteArray>& pps) {
    if (sps.isEmpty() || pps.isEmpty() || sps.first().size() < 4) {
        return {};
    }
    QByteArray record;
    record.append(char(1));
    record.append(sps.first().mid(1, 3)); // profile, compatibility, level
    record.append(char(0xFC | 3));        // 4-byte NAL lengths
    // The top three bits are reserved and set; one SPS gives 0xE1, which the parser masks back to
    // 1.
    record.append(char(0xE0 | sps.size()));
    for (const auto& set : sps) {
        appendBigEndian(record, quint32(set.size()), 2);
        record.append(set);
    }
    record.append(char(pps.size()));
    for (const auto& set : pps) {
        appendBigEndian(record, quint32(set.size()), 2);
        record.append(set);
    }
    return record;
}

QList<QByteArray> splitAnnexB(const QByteArray& stream) {
    QList<QByteArray> units;
    const qsizetype size = stream.size();
    qsizetype start = -1;
    qsizetype i = 0;
    while (i + 2 < size) {
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
            if (start >= 0) {
                qsizetype end = i;
                // Drops zeros before the next start code, among them the first byte of a 4-byte
                // one: 00 00 01 67 AA 00 00 00 01 yields 67 AA. A NAL unit itself does not end in
                // a zero byte.
                while (end > start && stream[end - 1] == 0) {
                    --end;
                }
                if (end > start) {
                    units.append(stream.mid(start, end - start));
                }
            }
            i += 3;
            start = i;
        } else {
            ++i;
        }
    }
    if (start >= 0 && start < size) {
        units.append(stream.mid(start));
    }
    return units;
}

QByteArray lengthPrefixed(const QList<QByteArray>& units) {
    QByteArray out;
    for (const auto& unit : units) {
        appendBigEndian(out, quint32(unit.size()), 4);
        out.append(unit);
    }
    return out;
}

bool isWellFormedNalUnits(const QByteArray& data, int lengthSize) {
    if (data.isEmpty() || lengthSize < 1 || lengthSize > 4) {
        return false;
    }
    qsizetype at = 0;
    // With 4-byte lengths, 00 00 00 02 65 88 passes, since the unit stops exactly at the end of
    // the data; one byte more would fail as a cut-off length.
    while (at < data.size()) {
        if (at + lengthSize > data.size()) {
            return false;
        }
        const qsizetype length = readBigEndian(data.constData() + at, lengthSize);
        at += lengthSize;
        if (length == 0 || length > data.size() - at) {
            return false;
        }
        at += length;
    }
    return true;
}

} // namespace media
