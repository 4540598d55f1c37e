#pragma once

#include "LatencyLog.h"

#include <QProcess>
#include <QSize>
#include <QString>

// ffmpeg reading a live stream with its default input options and writing
// the decoded pictures as raw grey frames to a pipe; the capture time of
// each is read back from its blocks as it arrives, which is when a player
// would hand it to the screen.
class PipeReader {
public:
    PipeReader(const QString& url, QSize size);
    ~PipeReader();

    const LatencyLog& latencies() const { return m_latencies; }

private:
    void readFrames();

    QSize m_size;
    QProcess m_ffmpeg;
    QByteArray m_pending;
    LatencyLog m_latencies;
};
