/*
 * Parses tag bodies and routes their data to a video or audio decoder, made when a tag first names
 * its codec. A sequence header configures that decoder, and media data that comes before it is
 * skipped. Video also has to pass a key frame gate and a check of its NAL units before it is
 * decoded. Problems end in an empty result and a log line.
 */
#include "MediaDecoder.h"

#include "LibavLog.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMediaDecoder, "brizzolan.media.decoder")

namespace media {

using rtmp::VideoTag;

MediaDecoder::MediaDecoder() {
    quietenLibav();
}

// The whole text is the key, so two different codec numbers are both logged while a repeated one
// stays quiet.
void MediaDecoder::logOnce(const QString& problem) {
    if (!m_logged.contains(problem)) {
        m_logged.insert(problem);
        qCWarning(lcMediaDecoder).noquote() << problem;
    }
}

// A stream that changes codec starts over with a decoder of the new one.
template <typename Decoder, typename Codec>
Decoder* MediaDecoder::decoderFor(Codec codec, std::unique_ptr<Decoder>& current,
                                  Codec& currentCodec, std::unique_ptr<Decoder> (*make)(Codec),
                                  const char* kind) {
    if (!current || codec != currentCodec) {
        // Made before anything is replaced: a codec without a decoder leaves the present decoder,
        // its configuration and its codec as they were.
        auto decoder = make(codec);
        if (!decoder) {
            logOnce(QStringLiteral("%1 codec %2 is not decoded").arg(kind).arg(int(codec)));
            return nullptr;
        }
        current = std::move(decoder);
        currentCodec = codec;
        m_waitForKeyFrame = true;
    }
    return current.get();
}

std::optional<QVideoFrame> MediaDecoder::video(quint32 timestamp, const QByteArray& body) {
    const auto tag = rtmp::parseVideoTag(body);
    if (!tag) {
        logOnce(QStringLiteral("malformed video message skipped"));
        return std::nullopt;
    }
    VideoCodecDecoder* decoder =
        decoderFor(tag->codec, m_video, m_videoCodec, makeVideoDecoder, "video");
    if (!decoder) {
        return std::nullopt;
    }
    switch (tag->packet) {
    case VideoTag::Packet::SequenceHeader:
        if (!decoder->configure(tag->data)) {
            logOnce(QStringLiteral("broken video sequence header"));
        }
        // Set even when configure() failed, since pictures after a new header cannot build on
        // those decoded before it.
        m_waitForKeyFrame = true;
        return std::nullopt;
    case VideoTag::Packet::EndOfSequence:
        return std::nullopt;
    case VideoTag::Packet::NalUnits:
        break;
    }
    if (!decoder->isConfigured()) {
        logOnce(QStringLiteral("video before its sequence header"));
        return std::nullopt;
    }
    if (m_waitForKeyFrame && !tag->keyFrame) {
        return std::nullopt;
    }
    if (!decoder->isWellFormed(tag->data)) {
        logOnce(QStringLiteral("malformed video data skipped"));
        return std::nullopt;
    }
    // Cleared only after the data has passed the check, so a malformed key frame keeps the wait
    // going.
    m_waitForKeyFrame = false;
    // The composition time is an offset to the message's time: 1000 with an offset of 80 gives
    // 1080. Widening first keeps a negative offset from wrapping the unsigned timestamp.
    auto frame = decoder->decode(tag->data, qint64(timestamp) + tag->compositionTime);
    // No frame at all is an ordinary result and goes back silently; an invalid one means the
    // conversion failed.
    if (frame && !frame->isValid()) {
        logOnce(QStringLiteral("a picture could not be converted"));
        return std::nullopt;
    }
    return frame;
}

QByteArray MediaDecoder::audio(const QByteArray& body) {
    const auto tag = rtmp::parseAudioTag(body);
    if (!tag) {
        logOnce(QStringLiteral("malformed audio message skipped"));
        return {};
    }
    AudioCodecDecoder* decoder =
        decoderFor(tag->codec, m_audio, m_audioCodec, makeAudioDecoder, "audio");
    if (!decoder) {
        return {};
    }
    if (tag->sequenceHeader) {
        if (!decoder->configure(tag->data)) {
            logOnce(QStringLiteral("broken audio sequence header"));
        }
        return {};
    }
    if (!decoder->isConfigured()) {
        logOnce(QStringLiteral("audio before its sequence header"));
        return {};
    }
    return decoder->decode(tag->data);
}

} // namespace media
