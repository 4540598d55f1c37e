/*
 * Carries live pictures and sound to a media server through a chain of callbacks. start() opens
 * the connection, its success status creates the stream and asks to publish, and the stream's own
 * status then brings up the encoder worker. From there publishVideo() and publishAudio() post to
 * the worker's thread, and its encoded bodies come back as queued signals to sendVideo() and
 * sendAudio() on the owner's thread. The worker pointer is the state shared with capturing
 * threads, so it changes only under m_workerMutex.
 */
#include "StreamPublisher.h"

#include "EncoderWorker.h"
#include "FlvTags.h"
#include "MediaModule.h"
#include "StreamMetadata.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStreamPublisher, "brizzolan.media.publisher")

namespace media {

StreamPublisher::StreamPublisher(QObject* parent)
    : QObject(parent) {
    connect(&m_connection, &rtmp::NetConnection::status, this,
            [this](const QString& code, const rtmp::AmfValue&) { onConnectionStatus(code); });
    m_thread.setObjectName(QStringLiteral("stream encoder"));
    m_thread.start();
}

StreamPublisher::~StreamPublisher() {
    // Cut first, so that no status raised while closing reaches a half-destroyed object.
    m_connection.disconnect(this);
    stop();
    // stop() has already posted the worker's deletion to this thread, and the wait lets it happen
    // before the members go.
    m_thread.quit();
    m_thread.wait();
}

void StreamPublisher::start(const QString& serverUrl, const QString& streamName,
                            const VideoSettings& video, const std::optional<AudioSettings>& audio) {
    stop();
    // Set before connecting, because onConnectionStatus() ignores whatever arrives while this is
    // false.
    m_active = true;
    m_streamName = streamName;
    m_video = video;
    m_audio = audio;
    // Ready by the time the server accepts the stream, so that opening the
    // encoders does not hold up the window's thread.
    MediaModule::preload();
    if (!m_connection.connect(serverUrl)) {
        qCWarning(lcStreamPublisher) << "not an RTMP address:" << serverUrl;
    }
}

void StreamPublisher::stop() {
    // Cleared first, so a status caused by the closing below is not reported as a failure.
    // Encoding ends before the stream goes, and the stream before the connection it was built on.
    m_active = false;
    stopEncoding();
    if (m_stream) {
        m_stream->disconnect(this);
        m_stream->close();
        m_stream.reset();
    }
    m_connection.close();
}

// stop() clears m_active, so closed() is emitted at most once for each start(), and its receivers
// find everything already stopped.
void StreamPublisher::close(const QString& reason) {
    if (!m_active) {
        return;
    }
    qCWarning(lcStreamPublisher).noquote() << "publishing ended:" << reason;
    stop();
    emit closed(reason);
}

void StreamPublisher::onConnectionStatus(const QString& code) {
    if (!m_active) {
        return;
    }
    if (code == QLatin1String("NetConnection.Connect.Success")) {
        m_stream = std::make_unique<rtmp::NetStream>(&m_connection);
        connect(m_stream.get(), &rtmp::NetStream::status, this, &StreamPublisher::onStreamStatus);
        m_stream->publish(m_streamName, QStringLiteral("live"));
    } else {
        close(code);
    }
}

void StreamPublisher::onStreamStatus(const QString& code, const rtmp::AmfValue& info) {
    if (code == QLatin1String("NetStream.Publish.Start")) {
        startEncoding();
    } else if (info["level"].toString() == QLatin1String("error")) {
        close(code);
    }
}

void StreamPublisher::startEncoding() {
    auto queued = std::make_shared<std::atomic<int>>(0);
    auto worker = std::make_unique<EncoderWorker>(queued);
    // Opened while the worker still belongs to this thread; on failure the unique_ptr deletes it.
    if (!worker->open(m_video, m_audio)) {
        close(QStringLiteral("the encoder did not open"));
        return;
    }
    // Written before the worker's signals are connected, so the metadata precedes all media. Sound
    // is described only if the worker really has it.
    m_stream->sendData(0, streamMetadata(m_video, worker->hasAudio() ? m_audio : std::nullopt));
    m_backlog.clear();
    m_dropping = false;
    m_videoSent = 0;
    // What an earlier worker had queued before it went may still arrive.
    const quint64 generation = ++m_generation;
    connect(worker.get(), &EncoderWorker::videoEncoded, this,
            [this, generation](quint32 timestamp, const QByteArray& body) {
                // The first start() leaves the generation at 1 through its stop(), and this worker
                // gets 2. A later stop() makes it 3, so a body still queued with 2 is discarded.
                if (generation == m_generation) {
                    sendVideo(timestamp, body);
                }
            });
    connect(worker.get(), &EncoderWorker::audioEncoded, this,
            [this, generation](quint32 timestamp, const QByteArray& body) {
                if (generation == m_generation) {
                    sendAudio(timestamp, body);
                }
            });
    worker->moveToThread(&m_thread);
    {
        QMutexLocker lock(&m_workerMutex);
        // Handed over only once it is open, connected and moved; from here stopEncoding() is
        // responsible for deleting it.
        m_worker = worker.release();
        m_queuedPictures = std::move(queued);
    }
    m_publishing = true;
    emit publishing();
}

void StreamPublisher::stopEncoding() {
    EncoderWorker* worker = nullptr;
    {
        QMutexLocker lock(&m_workerMutex);
        worker = std::exchange(m_worker, nullptr);
    }
    m_publishing = false;
    ++m_generation;
    if (worker) {
        // It goes once through what it has queued, which reaches nobody.
        disconnect(worker, nullptr, this, nullptr);
        worker->deleteLater();
    }
}

void StreamPublisher::publishVideo(const QVideoFrame& picture, qint64 captureTime) {
    // Held until the call is posted, so stopEncoding() cannot take the worker and schedule its
    // deletion in between.
    QMutexLocker lock(&m_workerMutex);
    if (!m_worker || m_queuedPictures->load() >= maxQueuedPictures) {
        return;
    }
    ++*m_queuedPictures;
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, picture, captureTime] { worker->video(picture, captureTime); },
        Qt::QueuedConnection);
}

void StreamPublisher::publishAudio(const QByteArray& pcm, const QAudioFormat& format,
                                   qint64 captureTime) {
    QMutexLocker lock(&m_workerMutex);
    if (!m_worker) {
        return;
    }
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, pcm, format, captureTime] { worker->audio(pcm, format, captureTime); },
        Qt::QueuedConnection);
}

void StreamPublisher::sendVideo(quint32 timestamp, const QByteArray& body) {
    const auto tag = rtmp::parseVideoTagHeader(body);
    const bool header = tag && tag->packet == rtmp::VideoTagHeader::Packet::SequenceHeader;
    // A sequence header passes even during a drop, since later pictures cannot be decoded without
    // it.
    if (!header) {
        const qint64 waiting = m_backlog.waitingMs(m_connection.queuedBytes());
        if (!m_dropping && waiting > maxWaitingMs) {
            m_dropping = true;
            m_keyFrameAsked = false;
            m_dropped = 0;
            qCWarning(lcStreamPublisher).noquote()
                << QStringLiteral("the link is too slow: %1 ms of media wait to be sent; video "
                                  "waits for the link and a key frame, the sound goes on")
                       .arg(waiting);
            emit videoDropStarted(waiting);
        }
        if (m_dropping) {
            const bool caughtUp = waiting <= resumeWaitingMs;
            // Suppose 1200 ms wait: dropping starts. At 700 ms it continues, at 250 ms a key frame
            // is requested once, and only a key frame arriving with at most 300 ms waiting gets
            // through.
            if (!caughtUp || !tag || !tag->keyFrame) {
                if (caughtUp && !m_keyFrameAsked) {
                    m_keyFrameAsked = true;
                    QMetaObject::invokeMethod(m_worker, &EncoderWorker::requestKeyFrame,
                                              Qt::QueuedConnection);
                } else if (!caughtUp) {
                    // If the backlog grows again first, the requested key frame may itself be
                    // dropped, so another must be asked for next time.
                    m_keyFrameAsked = false;
                }
                ++m_dropped;
                return;
            }
            m_dropping = false;
            emit videoDropEnded(m_dropped);
        }
    }
    m_stream->sendVideo(timestamp, body);
    m_backlog.sent(timestamp, body.size());
    ++m_videoSent;
}

void StreamPublisher::sendAudio(quint32 timestamp, const QByteArray& body) {
    m_stream->sendAudio(timestamp, body);
    // Sound is never dropped, but it counts towards the backlog that decides about video.
    m_backlog.sent(timestamp, body.size());
}

} // namespace media
