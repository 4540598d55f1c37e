#pragma once

#include "SoundOutput.h"

class QMediaPlayer;

// Qt Multimedia: one player and audio output per sound, made when it is
// asked for and deleted when it ends or fails, so sounds overlap freely.
class MediaSoundOutput : public SoundOutput {
    Q_OBJECT

public:
    using SoundOutput::SoundOutput;

    // Qt Multimedia's FFmpeg backend, unless QT_MEDIA_BACKEND says otherwise:
    // the codecs are the FFmpeg libraries the app already uses, while the
    // GStreamer backend needs a set of plugins. Call before the first sound.
    static void preferFfmpegBackend();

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
