/*
 * Reads and writes the few header bytes in front of the codec data in audio and video bodies. The
 * two header parsers do the decoding; the tag parsers cut the data off behind the size they
 * report, and the yes/no questions are answered from the same headers, so a broken header gives
 * false there. The two builders write the layout that the parsers read.
 */
#include "FlvTags.h"

#include "RtmpMessage.h"

namespace rtmp {

std::optional<VideoTagHeader> parseVideoTagHeader(const QByteArray& body) {
    if (body.isEmpty()) {
        return std::nullopt;
    }
    VideoTagHeader header;
    const quint8 first = quint8(body[0]);
    // The low four bits are the codec and the high four the frame type: 0x17 is codec 7 with a key
    // frame, 0x27 codec 7 without one.
    header.codec = VideoCodec(first & 0x0F);
    header.keyFrame = (first >> 4) == 1;
    // Other codecs keep a header size of 1 and the default packet NalUnits, which lets
    // isVideoKeyFrame() work for them as well.
    if (!hasPacketType(header.codec)) {
        return header;
    }
    if (body.size() < 5 || quint8(body[1]) > 2) {
        return std::nullopt;
    }
    header.packet = VideoTagHeader::Packet(quint8(body[1]));
    // A signed 24-bit value.
    const quint32 raw =
        quint32(quint8(body[2])) << 16 | quint32(quint8(body[3])) << 8 | quint8(body[4]);
    // Shifting up puts bit 23 into the sign position and shifting back spreads it: FF FF FE
    // becomes -2, 00 00 28 becomes 40.
    header.compositionTime = qint32(raw << 8) >> 8;
    header.size = 5;
    return header;
}

std::optional<AudioTagHeader> parseAudioTagHeader(const QByteArray& body) {
    if (body.isEmpty()) {
        return std::nullopt;
    }
    AudioTagHeader header;
    header.codec = AudioCodec(quint8(body[0]) >> 4);
    if (!hasPacketType(header.codec)) {
        return header;
    }
    if (body.size() < 2 || quint8(body[1]) > 1) {
        return std::nullopt;
    }
    header.sequenceHeader = body[1] == 0;
    header.size = 2;
    return header;
}

std::optional<VideoTag> parseVideoTag(const QByteArray& body) {
    const auto header = parseVideoTagHeader(body);
    if (!header) {
        return std::nullopt;
    }
    return VideoTag{*header, body.mid(header->size)};
}

std::optional<AudioTag> parseAudioTag(const QByteArray& body) {
    const auto header = parseAudioTagHeader(body);
    if (!header) {
        return std::nullopt;
    }
    return AudioTag{*header, body.mid(header->size)};
}

bool isSequenceHeader(quint8 type, const QByteArray& body) {
    if (type == RtmpMessage::Video) {
        const auto header = parseVideoTagHeader(body);
        return header && hasPacketType(header->codec) &&
               header->packet == VideoTagHeader::Packet::SequenceHeader;
    }
    if (type == RtmpMessage::Audio) {
        const auto header = parseAudioTagHeader(body);
        return header && header->sequenceHeader;
    }
    return false;
}

bool isVideoKeyFrame(quint8 type, const QByteArray& body) {
    if (type != RtmpMessage::Video) {
        return false;
    }
    const auto header = parseVideoTagHeader(body);
    return header && header->keyFrame && header->packet == VideoTagHeader::Packet::NalUnits;
}

bool carriesCodecData(quint8 type, const QByteArray& body) {
    if (type == RtmpMessage::Video) {
        const auto header = parseVideoTagHeader(body);
        // A sequence header counts as codec data here; only the end of sequence is ruled out by
        // its type.
        return header && header->packet != VideoTagHeader::Packet::EndOfSequence &&
               body.size() > header->size;
    }
    if (type == RtmpMessage::Audio) {
        const auto header = parseAudioTagHeader(body);
        return header && body.size() > header->size;
    }
    return false;
}

QByteArray avcTagBody(bool keyFrame, VideoTagHeader::Packet packet, qint32 compositionTime,
                      const QByteArray& data) {
    // Keeps the low 24 bits of the two's complement, so -2 is written as FF FF FE and parses back
    // to -2.
    const quint32 time = quint32(compositionTime) & 0xFFFFFF;
    QByteArray body;
    body.reserve(data.size() + 5);
    body.append(char(((keyFrame ? 1 : 2) << 4) | int(VideoCodec::Avc)));
    body.append(char(packet));
    body.append(char(time >> 16));
    body.append(char((time >> 8) & 0xFF));
    body.append(char(time & 0xFF));
    body.append(data);
    return body;
}

QByteArray aacTagBody(bool sequenceHeader, int channels, const QByteArray& data) {
    // The rate and size bits are fixed for AAC (44 kHz, 16 bit); the
    // configuration carries the real rate.
    QByteArray body;
    body.reserve(data.size() + 2);
    // 0xA0, 0x0C and 0x02 combine with the channel bit to 0xAF for stereo and 0xAE for mono.
    body.append(char((int(AudioCodec::Aac) << 4) | (3 << 2) | (1 << 1) | (channels > 1 ? 1 : 0)));
    body.append(char(sequenceHeader ? 0 : 1));
    body.append(data);
    return body;
}

} // namespace rtmp
