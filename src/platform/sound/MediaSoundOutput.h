#pragma once

#include "SoundOutput.h"

class QMediaPlayer;

// Qt Multimedia (the FFmpeg backend, see LazySoundOutput): one player and audio output per sound,
// made when it is asked for and deleted when it ends or fails, so sounds overlap freely.
class MediaSoundOutput : public SoundOutput {
    Q_OBJECT

public:
    using SoundOutput::SoundOutput;

    void play(const QUrl& source) override;

    // Sounds started and not yet ended or failed.
    int playing() const { return m_playing; }

signals:
    // A sound's player is gone; `played` tells whether it reached its end.
    void finished(const QUrl& source, bool played);

private:
    void end(QMediaPlayer* player, bool played);

    int m_playing = 0;
};
