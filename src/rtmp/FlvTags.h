#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace rtmp {

// The bodies of FLV audio and video tags, as RTMP audio (8) and video (9)
// messages carry them: the header that says the codec and what the packet
// is, then the codec's own data. The buffer reads the headers; decoders
// and encoders in the media layer read and write the data.

// The codec ids of the header. A new codec is a value here and a decoder
// class in the media layer; the decoder factory's switch names the place.
enum class VideoCodec : quint8 { Avc = 7 };
enum class AudioCodec : quint8 { Aac = 10 };

// Codecs whose tags carry a packet type after the first byte (and, for
// video, a composition time): the sequence header travels in-band.
constexpr bool hasPacketType(VideoCodec codec) {
    return codec == VideoCodec::Avc;
}
constexpr bool hasPacketType(AudioCodec codec) {
    return codec == AudioCodec::Aac;
}

struct VideoTagHeader {
    enum class Packet { SequenceHeader = 0, NalUnits = 1, EndOfSequence = 2 };
    VideoCodec codec{};
    bool keyFrame = false;
    Packet packet = Packet::NalUnits;
    qint32 compositionTime = 0; // milliseconds from decode to presentation
    qsizetype size = 1;         // bytes before the codec's data
};

struct AudioTagHeader {
    AudioCodec codec{};
    bool sequenceHeader = false; // the data is the decoder's configuration
    qsizetype size = 1;
};

// Empty for a body too short for its header, or a packet type that does
// not exist. Other codecs parse with their codec id, for the caller to
// refuse.
std::optional<VideoTagHeader> parseVideoTagHeader(const QByteArray& body);
std::optional<AudioTagHeader> parseAudioTagHeader(const QByteArray& body);

struct VideoTag : VideoTagHeader {
    QByteArray data; // AVC: the configuration record or length-prefixed NAL units
};
struct AudioTag : AudioTagHeader {
    QByteArray data; // AAC: the AudioSpecificConfig or one raw frame
};
std::optional<VideoTag> parseVideoTag(const QByteArray& body);
std::optional<AudioTag> parseAudioTag(const QByteArray& body);

// What the client buffer needs of a media message (`type` 8 or 9): a
// sequence header must survive every drop; video resumes at a key frame.
bool isSequenceHeader(quint8 type, const QByteArray& body);
bool isVideoKeyFrame(quint8 type, const QByteArray& body);
// False for a body with a broken header, or with nothing after it for a
// decoder (an empty frame, an end of sequence).
bool carriesCodecData(quint8 type, const QByteArray& body);

QByteArray avcTagBody(bool keyFrame, VideoTagHeader::Packet packet, qint32 compositionTime,
                      const QByteArray& data);
// AAC, mono or stereo.
QByteArray aacTagBody(bool sequenceHeader, int channels, const QByteArray& data);

} // namespace rtmp
