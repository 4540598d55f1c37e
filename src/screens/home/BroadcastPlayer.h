#pragma once

#include "PlayerStatistics.h"
#include "UserRow.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>

class Main;
class Moderation;

namespace media {
class StreamPlayback;
}
namespace rtmp {
class AmfValue;
class NetConnection;
class NetStream;
} // namespace rtmp

// Watching another user's camera: what a tap on a users row does, and the
// player over the room chat with its own connection to the media server,
// its play stream, the spinner until the buffer first fills, the restarts
// that keep the delay short, the sound switch and closing. The home screen
// owns one and routes the taps, the tab changes and the exits to it;
// PlayerView.qml shows it.
class BroadcastPlayer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the home screen")
    Q_PROPERTY(bool receivingVideo READ receivingVideo NOTIFY receivingVideoChanged)
    Q_PROPERTY(bool spinnerShown READ spinnerShown NOTIFY spinnerShownChanged)
    // The first picture of this player has reached the view.
    Q_PROPERTY(bool videoShown READ videoShown NOTIFY videoShownChanged)
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY isMutedChanged)
    Q_PROPERTY(PlayerStatistics* statistics READ statistics CONSTANT)
    // The broadcaster stopped and the last picture stands still; a new
    // picture clears it.
    Q_PROPERTY(bool paused READ paused NOTIFY pausedChanged)
    Q_PROPERTY(QString shownName READ shownName NOTIFY userChanged)
    // "assets/flags/xx.png", or empty when the country code is not two letters.
    Q_PROPERTY(QString flagSource READ flagSource NOTIFY userChanged)
    // Each player may be liked once; the button goes when pressed.
    Q_PROPERTY(bool likeShown READ likeShown NOTIFY likeShownChanged)

public:
    enum class Tap { Nothing, OpenPlayer, UserPopup };

    static constexpr quint32 bufferTimeMs = 2000;
    static constexpr quint32 maxBufferTimeMs = 3000;
    // A buffer holding more than this is a backlog: play again. It is
    // judged at "NetStream.Buffer.Full" and, while playing, every
    // backlogCheckMs: a stalled network hands over what piled up as a
    // burst, and the buffer is full long before the burst has arrived.
    static constexpr quint32 backlogMs = 6000;
    static constexpr int backlogCheckMs = 250;
    // After the broadcaster stopped, what the buffer held plays out; the
    // picture counts as still once none has come for this long.
    static constexpr int stillAfterMs = 700;
    // Shown when the app cannot decode video at all (its codecs or the
    // multimedia module are missing).
    static constexpr const char* cannotPlayText = "Video cannot be played on this device";

    // What a status code of the play stream asks for.
    struct StatusReaction {
        bool removeSpinner = false;
        bool restart = false;
        // Hold at most maxBufferTimeMs from now on.
        bool bound = false;
        bool operator==(const StatusReaction&) const = default;
    };

    // The decision for a tap on `user`'s row, with no side effect.
    static Tap tapRule(const UserRow& user, const QString& ownName, bool activeCall);
    // Streams are found by user name, in a private call by device id.
    static QString streamName(const UserRow& user, bool activeCall);
    // unpublished: this play stream has heard that the broadcaster stopped.
    // Media servers also announce a publisher to every new player of a
    // live name, so only a publisher that comes back is a reason to play
    // again; the new play would otherwise be told the same and loop.
    static StatusReaction statusRule(const QString& code, quint32 bufferLengthMs, bool unpublished);
    static bool isBacklog(quint32 bufferLengthMs) { return bufferLengthMs > backlogMs; }

    BroadcastPlayer(Main* main, Moderation* moderation, QObject* parent = nullptr);
    ~BroadcastPlayer() override;

    // A tap on a row: counts it, opens the player when the rules say so,
    // and says what the tap came to.
    Tap onUserClick(const UserRow& user);
    void openVideoPlayer(const UserRow& user);
    // The control bar's close button and every other closer.
    Q_INVOKABLE void closeCam();
    // For closers that act only on an open player.
    void closeIfOpen();
    Q_INVOKABLE void toggleSound();
    Q_INVOKABLE void like();
    Q_INVOKABLE void report();
    // Where the pictures go: the view's VideoOutput sink or its picture
    // window (a PictureSink); null detaches.
    Q_INVOKABLE void setVideoSink(QObject* sink);

    bool receivingVideo() const { return m_receivingVideo; }
    bool spinnerShown() const { return m_spinnerShown; }
    bool videoShown() const { return m_videoShown; }
    bool isMuted() const { return m_isMuted; }
    bool paused() const { return m_paused; }
    bool likeShown() const { return m_likeShown; }
    QString shownName() const { return m_user.label; }
    QString flagSource() const;
    // Taps on user rows since the screen was made or the count was reset
    // by the advertising rule.
    int currentCamviews() const { return m_currentCamviews; }
    void resetCamviews() { m_currentCamviews = 0; }

    // The player's connection and stream, null while there is none.
    rtmp::NetConnection* streamConnection() const { return m_connection.get(); }
    rtmp::NetStream* playStream() const { return m_stream.get(); }
    media::StreamPlayback* presenter() const { return m_presenter.get(); }
    PlayerStatistics* statistics() const { return m_statistics; }
    QString playedName() const { return m_streamName; }

signals:
    void receivingVideoChanged();
    void spinnerShownChanged();
    void videoShownChanged();
    void isMutedChanged();
    void pausedChanged();
    void userChanged();
    void likeShownChanged();
    // Opening the player shows it over the chat.
    void chatTabWanted();
    // A player was closed: the advertising rule for camera views may act.
    void cameraViewsCheckDue();

private:
    // Deleted on a later turn: a stream or connection may be replaced from
    // inside its own signal.
    struct LaterDeleter {
        void operator()(QObject* object) const;
    };

    void connectionStatus(const QString& code);
    void streamStatus(const QString& code);
    void startPlaying(bool restart);
    void checkBacklog();
    void releaseStream();
    void release();
    void setSpinnerShown(bool shown);
    void setVideoShown(bool shown);
    void setMuted(bool muted);
    void setPaused(bool paused);
    void pictureArrived();
    void cannotPlay();
    void setLikeShown(bool shown);
    void setReceivingVideo(bool receiving);
    void attachSink();

    Main* m_main;
    PlayerStatistics* m_statistics;
    Moderation* m_moderation;
    QPointer<QObject> m_sink;
    QTimer m_stillTimer;
    bool m_paused = false;
    std::unique_ptr<rtmp::NetConnection, LaterDeleter> m_connection;
    std::unique_ptr<rtmp::NetStream, LaterDeleter> m_stream;
    std::unique_ptr<media::StreamPlayback> m_presenter;
    QTimer m_backlogCheck;
    UserRow m_user;
    QString m_streamName;
    int m_currentCamviews = 0;
    bool m_unpublished = false;
    bool m_receivingVideo = false;
    bool m_spinnerShown = false;
    bool m_videoShown = false;
    bool m_isMuted = false;
    bool m_likeShown = true;
};
