#include "MediaSoundOutput.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QMediaPlayer>

Q_LOGGING_CATEGORY(lcSound, "brizzolan.sound")

void MediaSoundOutput::preferFfmpegBackend() {
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) {
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    }
}

void MediaSoundOutput::play(const QUrl& source) {
    // Without a device there is nothing to play on (and Qt 6.4's player
    // does not survive trying).
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        qCDebug(lcSound) << "no audio device for" << source;
        return;
    }
    auto* player = new QMediaPlayer(this);
    player->setAudioOutput(new QAudioOutput(player));
    ++m_playing;
    connect(player, &QMediaPlayer::mediaStatusChanged, this,
            [this, player](QMediaPlayer::MediaStatus status) {
                if (status == QMediaPlayer::EndOfMedia) {
                    end(player, true);
                } else if (status == QMediaPlayer::InvalidMedia) {
                    end(player, false);
                }
            });
    // A sound that cannot be played is dropped without telling the user.
    connect(player, &QMediaPlayer::errorOccurred, this,
            [this, player](QMediaPlayer::Error, const QString& message) {
                qCDebug(lcSound) << "not played:" << player->source() << message;
                end(player, false);
            });
    player->setSource(source);
    player->play();
}

void MediaSoundOutput::end(QMediaPlayer* player, bool played) {
    // Both an error and a status change may report the same end.
    if (player->property("ended").toBool()) {
        return;
    }
    player->setProperty("ended", true);
    --m_playing;
    player->deleteLater();
    emit finished(player->source(), played);
}
