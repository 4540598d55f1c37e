#pragma once

#include "TestPattern.h"

#include <QList>
#include <QObject>
#include <QSize>
#include <QVideoSink>

// A plain QVideoSink that notes every picture handed to it: its size and
// the test pattern's capture time (-1 where none reads), read as a time
// near `near` (0: now).
struct FrameLog {
    QVideoSink sink;
    QList<QSize> sizes;
    QList<qint64> captureTimes;

    explicit FrameLog(qint64 near = 0) {
        QObject::connect(
            &sink, &QVideoSink::videoFrameChanged, [this, near](const QVideoFrame& frame) {
                sizes.append(frame.size());
                captureTimes.append(media::TestPattern::readCaptureTime(frame, near).value_or(-1));
            });
    }
};
