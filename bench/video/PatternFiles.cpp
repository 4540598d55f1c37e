/*
 * Writes the test pattern as raw picture and sound files, and builds the ffmpeg command line that
 * encodes them. Neither file has a header, so the sizes and rates in the arguments must match the
 * constants used for writing. Both files cover the same time span, which keeps picture and tone
 * together when they loop.
 */
#include "PatternFiles.h"

#include "TestPattern.h"

#include <QFile>
#include <QVideoFrame>

namespace pattern {

bool writeFiles(const QString& yuvPath, const QString& pcmPath, int seconds) {
    QFile yuv(yuvPath);
    QFile pcm(pcmPath);
    if (!yuv.open(QIODevice::WriteOnly) || !pcm.open(QIODevice::WriteOnly)) {
        return false;
    }
    // The times drawn into the pictures count from this fixed moment, not from the clock.
    constexpr qint64 start = 1'766'000'000'000;
    for (int i = 0; i < seconds * frameRate; ++i) {
        // Multiplying before dividing keeps rounding from adding up: frames 1 and 2 are at 66 and
        // 133 ms, frame 15 at exactly 1000.
        const qint64 at = start + qint64(i) * 1000 / frameRate;
        QVideoFrame frame = media::TestPattern::render(size, at, i);
        frame.map(QVideoFrame::ReadOnly);
        for (int plane = 0; plane < 3; ++plane) {
            // In 4:2:0 the two colour planes have half the width and half the rows.
            const int width = plane == 0 ? size.width() : size.width() / 2;
            const int rows = plane == 0 ? size.height() : size.height() / 2;
            for (int row = 0; row < rows; ++row) {
                // Rows go out one by one because a plane's line may be longer than its picture
                // width, and rawvideo expects no padding.
                yuv.write(reinterpret_cast<const char*>(frame.bits(plane)) +
                              qsizetype(row) * frame.bytesPerLine(plane),
                          width);
            }
        }
        frame.unmap();
        // 22050 / 15 is exactly 1470 samples a frame, so the sound does not drift from the
        // pictures.
        pcm.write(media::TestPattern::tone(sampleRate, at, sampleRate / frameRate));
    }
    return true;
}

QStringList ffmpegArguments(const QString& yuvPath, const QString& pcmPath, bool live,
                            int videoBitRate, const QString& output) {
    const QString rate = QString::number(videoBitRate);
    QStringList input;
    if (live) {
        // ffmpeg applies these options to the next -i only, so the list goes in before each of the
        // two inputs.
        input = {"-re", "-stream_loop", "-1"};
    }
    QStringList arguments{"-nostdin", "-hide_banner", "-loglevel", "error"};
    arguments << input << "-f"
              << "rawvideo"
              << "-pix_fmt"
              << "yuv420p"
              << "-s"
              << "640x480"
              << "-r"
              << "15"
              << "-i" << yuvPath << input << "-f"
              << "s16le"
              << "-ar"
              << "22050"
              << "-ac"
              << "1"
              << "-i" << pcmPath << "-c:v"
              << "libx264"
              << "-preset"
              << "veryfast"
              << "-tune"
              << "zerolatency"
              << "-profile:v"
              << "baseline"
              << "-threads"
              << "1"
              << "-b:v" << rate << "-maxrate" << rate << "-bufsize" << rate << "-g"
              << "30"
              << "-bf"
              << "0"
              << "-c:a"
              << "aac"
              << "-b:a"
              << "22k"
              << "-f"
              << "flv"
              << "-y" << output;
    return arguments;
}

} // namespace pattern
