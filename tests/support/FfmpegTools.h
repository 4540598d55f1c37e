#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// ffmpeg and ffprobe as the outside publisher and reader of a test's
// streams.

// Whether both ffmpeg and ffprobe are on the PATH.
bool haveFfmpeg();

// ffmpeg arguments that publish a test pattern with a tone, as H.264/AAC in
// FLV, to `url` for `seconds` in real time.
QStringList ffmpegLiveArguments(const QString& url, int seconds);

// Asks the process to end, and kills it when it does not.
void stopProcess(QProcess& process);

// What ffprobe reported of a stream.
struct StreamProbe {
    bool finished = false; // false when ffprobe did not start or did not end in time
    QJsonArray streams;    // the "streams" array of its JSON report
    QByteArray errors;     // its standard error
};
// Runs ffprobe on `url` to its end. The event loop turns while it runs, so
// a publisher in this process keeps sending.
StreamProbe probeStream(const QString& url, int timeoutMs);
