#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace media {

// The bodies of FLV audio and video tags, as RTMP audio (8) and video (9)
// messages carry them.

enum class VideoCodec { Avc = 7 };
enum class AudioCodec { Aac = 10 };

struct VideoTag {
    enum class Packet { SequenceHeader = 0, NalUnits = 1, EndOfSequence = 2 };
    int codec = 0;
    bool keyFrame = false;
    Packet packet = Packet::NalUnits;
    qint32 compositionTime = 0; // milliseconds from decode to presentation
    QByteArray data;            // AVC: the configuration record or length-prefixed NAL units
};

struct AudioTag {
    int codec = 0;
    bool sequenceHeader = false; // AAC: `data` is the AudioSpecificConfig
    QByteArray data;
};

// Empty for a body too short for its header, or an AVC packet type that
// does not exist. Other codecs parse with their codec id, for the caller
// to refuse.
std::optional<VideoTag> parseVideoTag(const QByteArray& body);
std::optional<AudioTag> parseAudioTag(const QByteArray& body);

QByteArray avcTagBody(bool keyFrame, VideoTag::Packet packet, qint32 compositionTime,
                      const QByteArray& data);
// AAC, mono or stereo.
QByteArray aacTagBody(bool sequenceHeader, int channels, const QByteArray& data);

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
