#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

// The test pattern as files, so that our publisher and ffmpeg encode the
// very same frames: 640x480 YUV 4:2:0 at 15 fps and its tone as mono
// 16-bit PCM at 22050 Hz.
namespace pattern {
constexpr QSize size(640, 480);
constexpr int frameRate = 15;
constexpr int sampleRate = 22050;

bool writeFiles(const QString& yuvPath, const QString& pcmPath, int seconds);

// ffmpeg reading the files (in real time and looping with `live`) and
// encoding them as our publisher does: libx264 veryfast, zero latency,
// baseline, one thread, `videoBitRate`, a key frame every 2 s; AAC at
// 22 kbit/s; FLV to `output`.
QStringList ffmpegArguments(const QString& yuvPath, const QString& pcmPath, bool live,
                            int videoBitRate, const QString& output);
} // namespace pattern
