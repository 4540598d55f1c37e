/*
 * Wraps the external ffmpeg and ffprobe programs. A caller starts ffmpeg itself with
 * ffmpegLiveArguments() and can end it with stopProcess(), whereas probeStream() handles its
 * ffprobe from start to end. haveFfmpeg() tells beforehand whether both can be started by name.
 */
#include "FfmpegTools.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

bool haveFfmpeg() {
    return !QStandardPaths::findExecutable("ffmpeg").isEmpty() &&
           !QStandardPaths::findExecutable("ffprobe").isEmpty();
}

// -re paces the generated input at its own rate. At 25 frames a second, -g 10 puts key frames at
// most 0.4 s apart, so a reader that joins late can soon decode.
QStringList ffmpegLiveArguments(const QString& url, int seconds) {
    return {"-nostdin",
            "-hide_banner",
            "-loglevel",
            "error",
            "-re",
            "-f",
            "lavfi",
            "-i",
            "testsrc=size=160x120:rate=25",
            "-f",
            "lavfi",
            "-i",
            "sine=frequency=440:sample_rate=44100",
            "-t",
            QString::number(seconds),
            "-c:v",
            "libx264",
            "-preset",
            "ultrafast",
            "-tune",
            "zerolatency",
            "-pix_fmt",
            "yuv420p",
            "-g",
            "10",
            "-c:a",
            "aac",
            "-b:a",
            "64k",
            "-f",
            "flv",
            url};
}

void stopProcess(QProcess& process) {
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
}

StreamProbe probeStream(const QString& url, int timeoutMs) {
    StreamProbe result;
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-show_streams", "-of", "json", url});
    if (!ffprobe.waitForStarted(5000)) {
        result.errors = ffprobe.errorString().toUtf8();
        return result;
    }
    result.finished =
        QTest::qWaitFor([&] { return ffprobe.state() == QProcess::NotRunning; }, timeoutMs);
    if (!result.finished) {
        ffprobe.kill();
        ffprobe.waitForFinished(3000);
    }
    result.errors = ffprobe.readAllStandardError();
    // After a kill the report may be cut off; JSON that does not parse gives an empty array here.
    result.streams =
        QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object()["streams"].toArray();
    return result;
}
