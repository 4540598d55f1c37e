#pragma once

#include "AudioDecoder.h"
#include "VideoDecoder.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QVideoFrame>

#include <optional>

namespace media {

// Turns the FLV tag bodies of one played stream into pictures and PCM.
// What it cannot use (a codec other than H.264/AAC, a broken or missing
// sequence header, malformed NAL units) is skipped and logged once per
// kind; video waits for a key frame after each configuration.
class MediaDecoder {
public:
    MediaDecoder();

    std::optional<QVideoFrame> video(quint32 timestamp, const QByteArray& body);
    // Interleaved PCM in AudioDecoder::outputFormat(); empty when nothing decoded.
    QByteArray audio(const QByteArray& body);

private:
    void logOnce(const QString& problem);

    VideoDecoder m_video;
    AudioDecoder m_audio;
    int m_nalLengthSize = 4;
    bool m_waitForKeyFrame = true;
    QSet<QString> m_logged;
};

} // namespace media
