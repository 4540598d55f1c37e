#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace media {

// The H.264 data inside AVC tags: the configuration record of a sequence
// header and the NAL units of the pictures.

// AVCDecoderConfigurationRecord.
struct AvcConfiguration {
    int nalLengthSize = 4;
    QList<QByteArray> sequenceParameterSets;
    QList<QByteArray> pictureParameterSets;
};
std::optional<AvcConfiguration> parseAvcConfiguration(const QByteArray& record);
// Empty when there is no SPS or no PPS.
QByteArray avcConfigurationRecord(const QList<QByteArray>& sps, const QList<QByteArray>& pps);

// NAL units of an Annex B byte stream (start-code separated), without the
// start codes.
QList<QByteArray> splitAnnexB(const QByteArray& stream);
// NAL units each preceded by its length in 4 bytes.
QByteArray lengthPrefixed(const QList<QByteArray>& units);
// Whether `data` is exactly a sequence of NAL units with `lengthSize`-byte
// lengths, none empty.
bool isWellFormedNalUnits(const QByteArray& data, int lengthSize);

} // namespace media
