#pragma once

#include "CodecDecoder.h"
#include "MediaCodecs.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QVideoFrame>

#include <memory>
#include <optional>

namespace media {

// Turns the FLV tag bodies of one played stream into pictures and PCM,
// each with the decoder class of its tag's codec. What it cannot use (a
// codec without a decoder, a broken or missing sequence header, malformed
// data) is skipped and logged once per kind; video waits for a key frame
// after each configuration.
class MediaDecoder : public StreamDecoder {
public:
    MediaDecoder();

    std::optional<QVideoFrame> video(quint32 timestamp, const QByteArray& body) override;
    // Interleaved PCM in AudioCodecDecoder::outputFormat(); empty when
    // nothing decoded.
    QByteArray audio(const QByteArray& body) override;

private:
    void logOnce(const QString& problem);
    template <typename Decoder, typename Codec>
    Decoder* decoderFor(Codec codec, std::unique_ptr<Decoder>& current, Codec& currentCodec,
                        std::unique_ptr<Decoder> (*make)(Codec), const char* kind);

    std::unique_ptr<VideoCodecDecoder> m_video;
    rtmp::VideoCodec m_videoCodec{};
    std::unique_ptr<AudioCodecDecoder> m_audio;
    rtmp::AudioCodec m_audioCodec{};
    bool m_waitForKeyFrame = true;
    QSet<QString> m_logged;
};

} // namespace media
