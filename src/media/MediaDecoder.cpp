#include "MediaDecoder.h"

#include "FlvTags.h"
#include "LibavLog.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMediaDecoder, "brizzolan.media.decoder")

namespace media {

MediaDecoder::MediaDecoder() {
    quietenLibav();
}

void MediaDecoder::logOnce(const QString& problem) {
    if (!m_logged.contains(problem)) {
        m_logged.insert(problem);
        qCWarning(lcMediaDecoder).noquote() << problem;
    }
}

std::optional<QVideoFrame> MediaDecoder::video(quint32 timestamp, const QByteArray& body) {
    const auto tag = parseVideoTag(body);
    if (!tag) {
        logOnce(QStringLiteral("malformed video message skipped"));
        return std::nullopt;
    }
    if (tag->codec != int(VideoCodec::Avc)) {
        logOnce(QStringLiteral("video codec %1 is not decoded").arg(tag->codec));
        return std::nullopt;
    }
    switch (tag->packet) {
    case VideoTag::Packet::SequenceHeader: {
        const auto config = parseAvcConfiguration(tag->data);
        if (!config || !m_video.configure(tag->data)) {
            logOnce(QStringLiteral("broken AVC sequence header"));
            return std::nullopt;
        }
        m_nalLengthSize = config->nalLengthSize;
        m_waitForKeyFrame = true;
        return std::nullopt;
    }
    case VideoTag::Packet::EndOfSequence:
        return std::nullopt;
    case VideoTag::Packet::NalUnits:
        break;
    }
    if (!m_video.isConfigured()) {
        logOnce(QStringLiteral("video before its sequence header"));
        return std::nullopt;
    }
    if (m_waitForKeyFrame && !tag->keyFrame) {
        return std::nullopt;
    }
    if (!isWellFormedNalUnits(tag->data, m_nalLengthSize)) {
        logOnce(QStringLiteral("malformed NAL units skipped"));
        return std::nullopt;
    }
    m_waitForKeyFrame = false;
    auto frame = m_video.decode(tag->data, qint64(timestamp) + tag->compositionTime);
    if (frame && !frame->isValid()) {
        logOnce(QStringLiteral("a picture could not be converted"));
        return std::nullopt;
    }
    return frame;
}

QByteArray MediaDecoder::audio(const QByteArray& body) {
    const auto tag = parseAudioTag(body);
    if (!tag) {
        logOnce(QStringLiteral("malformed audio message skipped"));
        return {};
    }
    if (tag->codec != int(AudioCodec::Aac)) {
        logOnce(QStringLiteral("audio codec %1 is not decoded").arg(tag->codec));
        return {};
    }
    if (tag->sequenceHeader) {
        if (!m_audio.configure(tag->data)) {
            logOnce(QStringLiteral("broken AAC sequence header"));
        }
        return {};
    }
    if (!m_audio.isConfigured()) {
        logOnce(QStringLiteral("audio before its sequence header"));
        return {};
    }
    return m_audio.decode(tag->data);
}

} // namespace media
