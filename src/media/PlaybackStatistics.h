#pragma once

#include <QtGlobal>

#include <optional>

namespace media {

// What a presenter has played so far, read on its own thread. Counts only
// grow; rates come from two readings.
struct PlaybackStatistics {
    // Bodies of the audio and video messages received.
    qint64 receivedBytes = 0;
    int shownFrames = 0;
    // Pictures that never reached the screen: messages dropped before the
    // decoder, pictures replaced by newer ones before the screen took them,
    // and pictures skipped while they waited for their sound.
    int droppedFrames = 0;
    // From the arrival of the newest shown picture's message to its
    // showing; none until a picture has been shown.
    std::optional<qint64> latencyMs;
};

} // namespace media
