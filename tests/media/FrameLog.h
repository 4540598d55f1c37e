#pragma once

#include "TestPattern.h"

#include <QList>
#include <QObject>
#include <QSize>
#include <QVideoSink>

// A plain QVideoSink that notes every picture handed to it: its size and
// the test pattern's capture time (-1 where none reads).
struct FrameLog {
    QVideoSink sink;
    QList<QSize> sizes;
    QList<qint64> captureTimes;

    FrameLog() {
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, [this](const QVideoFrame& frame) {
            sizes.append(frame.size());
            captureTimes.append(media::TestPattern::readCaptureTime(frame).value_or(-1));
        });
    }
};
