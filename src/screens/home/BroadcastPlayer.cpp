#include "BroadcastPlayer.h"

#include "Main.h"
#include "MediaStreamName.h"
#include "Moderation.h"
#include "MultimediaModule.h"
#include "NetConnection.h"
#include "NetStream.h"
#include "StatusCodes.h"
#include "Toast.h"
#include "UsersModel.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPlayer, "brizzolan.home.player")

namespace {
const QLatin1String bufferFull("NetStream.Buffer.Full");
const QLatin1String bufferEmpty("NetStream.Buffer.Empty");
const QLatin1String publishNotify("NetStream.Play.PublishNotify");
const QLatin1String unpublishNotify("NetStream.Play.UnpublishNotify");
} // namespace

void BroadcastPlayer::LaterDeleter::operator()(QObject* object) const {
    object->deleteLater();
}

BroadcastPlayer::Tap BroadcastPlayer::tapRule(const UserRow& user, const QString& ownName,
                                              bool activeCall) {
    if (user.label == ownName) {
        return Tap::Nothing;
    }
    if (activeCall) {
        return user.streaming ? Tap::OpenPlayer : Tap::Nothing;
    }
    // In public rooms only women and safe-cam users are watched directly;
    // anyone else gets the pop-up with its call and message buttons.
    if (!user.safeCam && user.gender != u"female") {
        return Tap::UserPopup;
    }
    return user.streaming ? Tap::OpenPlayer : Tap::UserPopup;
}

QString BroadcastPlayer::streamName(const UserRow& user, bool activeCall) {
    return mediaStreamName(activeCall ? user.deviceID : user.label);
}

BroadcastPlayer::StatusReaction
BroadcastPlayer::statusRule(const QString& code, quint32 bufferLengthMs, bool unpublished) {
    if (code == bufferFull) {
        return {.removeSpinner = true, .restart = isBacklog(bufferLengthMs)};
    }
    if (code == publishNotify) {
        return {.restart = unpublished};
    }
    // An empty buffer is a stall: what piles up meanwhile comes as one
    // burst, which a buffer without a maximum would keep as delay for good
    // when it stays under the backlog.
    if (code == bufferEmpty) {
        return {.bound = true};
    }
    return {};
}

BroadcastPlayer::BroadcastPlayer(Main* main, Moderation* moderation, QObject* parent)
    : QObject(parent)
    , m_main(main)
    , m_statistics(new PlayerStatistics([this] { return m_presenter.get(); },
                                        [this] { return m_stream.get(); }, this))
    , m_moderation(moderation) {
    m_backlogCheck.setInterval(backlogCheckMs);
    connect(&m_backlogCheck, &QTimer::timeout, this, &BroadcastPlayer::checkBacklog);
    m_stillTimer.setSingleShot(true);
    m_stillTimer.setInterval(stillAfterMs);
    connect(&m_stillTimer, &QTimer::timeout, this, [this] { setPaused(m_unpublished); });
}

BroadcastPlayer::~BroadcastPlayer() {
    release();
}

BroadcastPlayer::Tap BroadcastPlayer::onUserClick(const UserRow& user) {
    ++m_currentCamviews;
    const Tap tap =
        tapRule(user, m_main->myNCObject.UserName.value_or(QString()), m_main->activeCall);
    if (tap == Tap::OpenPlayer) {
        openVideoPlayer(user);
    }
    return tap;
}

void BroadcastPlayer::openVideoPlayer(const UserRow& user) {
    release();
    m_user = user;
    m_streamName = streamName(user, m_main->activeCall);
    emit userChanged();

    m_connection.reset(new rtmp::NetConnection);
    connect(m_connection.get(), &rtmp::NetConnection::status, this,
            [this](const QString& code, const rtmp::AmfValue&) { connectionStatus(code); });
    qCInfo(lcPlayer).noquote() << "watching" << m_streamName << "at" << m_main->streamURL;
    // The address is used as the configuration has it; the name goes to
    // play only, so nothing in it can change where the player connects.
    m_connection->connect(m_main->streamURL);

    setSpinnerShown(true);
    setReceivingVideo(true);
    setMuted(false);
    setLikeShown(true);
    emit chatTabWanted();
}

void BroadcastPlayer::connectionStatus(const QString& code) {
    // A failed connection leaves the spinner turning until the viewer
    // closes the player; other codes change nothing.
    if (code != QLatin1String(rtmp::status::connectSuccess)) {
        qCInfo(lcPlayer).noquote() << "stream connection:" << code;
        return;
    }
    startPlaying(false);
}

// The first play sets only the buffer time; restarts also bound it, so
// that a player that fell behind comes back to live.
void BroadcastPlayer::startPlaying(bool restart) {
    releaseStream();
    m_unpublished = false;
    m_stream.reset(new rtmp::NetStream(m_connection.get()));
    connect(m_stream.get(), &rtmp::NetStream::status, this,
            [this](const QString& code, const rtmp::AmfValue&) { streamStatus(code); });
    media::Multimedia* multimedia = MultimediaModule::services();
    if (!multimedia) {
        cannotPlay();
        return;
    }
    m_presenter = multimedia->playback({.firstFrame = [this] { setVideoShown(true); },
                                        .pictureShown = [this] { pictureArrived(); },
                                        .unavailable = [this](const QString&) { cannotPlay(); }});
    attachSink();
    m_presenter->setAudioEnabled(!m_isMuted);
    connect(
        m_stream.get(), &rtmp::NetStream::videoReceived, this,
        [this](quint32 timestamp, const QByteArray& body) { m_presenter->video(timestamp, body); });
    connect(m_stream.get(), &rtmp::NetStream::audioReceived, this,
            [this](quint32 timestamp, const QByteArray& body) {
                m_presenter->audio(timestamp, body);
                // Known only once the sound output has been tried.
                m_stream->setAudioHeard(m_presenter->wantsSound());
            });
    m_stream->setBufferTime(bufferTimeMs);
    if (restart) {
        m_stream->setMaxBufferTime(maxBufferTimeMs);
    }
    if (m_isMuted) {
        m_stream->receiveAudio(false);
    }
    m_stream->play(m_streamName, -1);
}

void BroadcastPlayer::streamStatus(const QString& code) {
    const StatusReaction reaction = statusRule(code, m_stream->bufferLength(), m_unpublished);
    if (code == unpublishNotify) {
        m_unpublished = true;
        m_stillTimer.start();
    }
    if (reaction.removeSpinner) {
        setSpinnerShown(false);
    }
    if (reaction.bound) {
        m_stream->setMaxBufferTime(maxBufferTimeMs);
    }
    if (reaction.restart) {
        qCInfo(lcPlayer).noquote() << "playing" << m_streamName << "again after" << code;
        startPlaying(true);
    } else if (code == bufferFull) {
        m_backlogCheck.start();
    }
}

void BroadcastPlayer::checkBacklog() {
    const quint32 length = m_stream ? m_stream->bufferLength() : 0;
    if (isBacklog(length)) {
        qCInfo(lcPlayer).noquote()
            << "playing" << m_streamName << "again: holding" << length << "ms while playing";
        startPlaying(true);
    }
}

void BroadcastPlayer::closeCam() {
    m_stillTimer.stop();
    setPaused(false);
    setSpinnerShown(false);
    release();
    setVideoShown(false);
    setReceivingVideo(false);
    emit cameraViewsCheckDue();
}

void BroadcastPlayer::closeIfOpen() {
    if (m_receivingVideo) {
        closeCam();
    }
}

// Video plays on in both states.
void BroadcastPlayer::toggleSound() {
    setMuted(!m_isMuted);
    if (m_presenter) {
        m_presenter->setAudioEnabled(!m_isMuted);
    }
    if (m_stream) {
        m_stream->receiveAudio(!m_isMuted);
    }
}

void BroadcastPlayer::like() {
    if (!m_receivingVideo || !m_likeShown) {
        return;
    }
    setLikeShown(false);
    m_moderation->like(m_user.label);
}

void BroadcastPlayer::report() {
    if (m_receivingVideo) {
        m_moderation->reportConfirm(m_user.label);
    }
}

void BroadcastPlayer::setLikeShown(bool shown) {
    if (shown == m_likeShown) {
        return;
    }
    m_likeShown = shown;
    emit likeShownChanged();
}

// Queued: the presenter that tells it, or the stream's status, goes with
// the player it closes.
void BroadcastPlayer::cannotPlay() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_main->_toast) {
                m_main->_toast->show(QString::fromLatin1(cannotPlayText));
            }
            closeCam();
        },
        Qt::QueuedConnection);
}

void BroadcastPlayer::setVideoSink(QObject* sink) {
    if (m_sink) {
        m_sink->disconnect(this);
    }
    m_sink = sink;
    if (sink) {
        // The presenter holds a picture sink by its plain pointer.
        connect(sink, &QObject::destroyed, this, [this] { setVideoSink(nullptr); });
    }
    attachSink();
}

void BroadcastPlayer::attachSink() {
    if (!m_presenter) {
        return;
    }
    if (auto* pictures = dynamic_cast<PictureSink*>(m_sink.data())) {
        m_presenter->setPictureSink(pictures);
    } else {
        m_presenter->setVideoSink(m_sink);
    }
}

QString BroadcastPlayer::flagSource() const {
    return UsersModel::flagPath(m_user.countryCode);
}

// The presenter goes first: no sound and no picture after this.
void BroadcastPlayer::releaseStream() {
    m_backlogCheck.stop();
    m_presenter.reset();
    if (!m_stream) {
        return;
    }
    m_stream->disconnect(this);
    m_stream->close();
    m_stream.reset();
}

// Whether connected or still connecting, nothing of this player plays on.
void BroadcastPlayer::release() {
    releaseStream();
    if (m_connection) {
        m_connection->disconnect(this);
        m_connection->close();
        m_connection.reset();
    }
}

void BroadcastPlayer::setSpinnerShown(bool shown) {
    if (shown != m_spinnerShown) {
        m_spinnerShown = shown;
        emit spinnerShownChanged();
    }
}

void BroadcastPlayer::setVideoShown(bool shown) {
    if (shown != m_videoShown) {
        m_videoShown = shown;
        emit videoShownChanged();
    }
}

// The picture moves: no pause mark; after the broadcaster stopped, each
// picture puts off the mark until the buffer has played out.
void BroadcastPlayer::pictureArrived() {
    setPaused(false);
    if (m_unpublished) {
        m_stillTimer.start();
    }
}

void BroadcastPlayer::setPaused(bool paused) {
    if (paused != m_paused) {
        m_paused = paused;
        emit pausedChanged();
    }
}

void BroadcastPlayer::setMuted(bool muted) {
    if (muted != m_isMuted) {
        m_isMuted = muted;
        emit isMutedChanged();
    }
}

void BroadcastPlayer::setReceivingVideo(bool receiving) {
    if (receiving != m_receivingVideo) {
        m_receivingVideo = receiving;
        emit receivingVideoChanged();
    }
}
