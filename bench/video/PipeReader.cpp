/*
 * Cuts ffmpeg's raw grey output into pictures and logs how old each one is on arrival, from the
 * capture time drawn in it.
 */
#include "PipeReader.h"

#include "TestPattern.h"

#include <QDateTime>
#include <QImage>

PipeReader::PipeReader(const QString& url, QSize size)
    : m_size(size) {
    QObject::connect(&m_ffmpeg, &QProcess::readyReadStandardOutput, [this] { readFrames(); });
    m_ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_ffmpeg.start(QStringLiteral("ffmpeg"),
                   {"-nostdin", "-hide_banner", "-loglevel", "error", "-i", url, "-an", "-f",
                    "rawvideo", "-pix_fmt", "gray", "-fps_mode", "passthrough", "pipe:1"});
}

PipeReader::~PipeReader() {
    m_ffmpeg.kill();
    m_ffmpeg.waitForFinished();
}

void PipeReader::readFrames() {
    m_pending.append(m_ffmpeg.readAllStandardOutput());
    // Grey is one byte a pixel, 307200 for 640x480. ffmpeg is not told to scale, so the given size
    // must be the stream's own, or the cuts fall in the wrong places.
    const qsizetype frameBytes = qsizetype(m_size.width()) * m_size.height();
    while (m_pending.size() >= frameBytes) {
        // The image uses m_pending's memory without a copy, so it must be read before remove()
        // shifts the bytes.
        const QImage picture(reinterpret_cast<const uchar*>(m_pending.constData()), m_size.width(),
                             m_size.height(), m_size.width(), QImage::Format_Grayscale8);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (const auto captured = media::TestPattern::readCaptureTime(picture)) {
            m_latencies.add(now, now - *captured);
        }
        m_pending.remove(0, frameBytes);
    }
}
