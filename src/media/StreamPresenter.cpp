/*
 * Plays one NetStream by queueing its messages to a DecoderWorker on a second thread. Decoded
 * pictures come back through a shared mailbox, and sound through a signal to the PcmOutput.
 * deliverFrame() shows a picture at once or holds it in m_waiting for as long as sound is queued,
 * and showDue() releases it. show() then hands it to whichever sink is set. The mailbox and the
 * count of queued video are shared with the worker, while the waiting pictures, arrivals and
 * statistics are handled on the presenter's own thread.
 */
#include "StreamPresenter.h"

#include "DecoderWorker.h"
#include "FlvTags.h"
#include "FrameMailbox.h"
#include "MediaCodecs.h"
#include "MediaModule.h"
#include "NetStream.h"
#include "PcmOutput.h"
#include "PictureSink.h"

namespace media {

StreamPresenter::StreamPresenter(rtmp::NetStream* stream, QObject* parent)
    : QObject(parent)
    , m_stream(stream)
    , m_mailbox(std::make_shared<FrameMailbox>())
    , m_queuedVideo(std::make_shared<std::atomic<int>>(0))
    , m_audio(std::make_unique<PcmOutput>(decodedAudioFormat())) {
    // Created without a parent, because an object that has one cannot be moved to another thread.
    m_worker = new DecoderWorker(m_mailbox, m_queuedVideo);
    m_worker->moveToThread(&m_thread);
    connect(m_worker, &DecoderWorker::frameWaiting, this, &StreamPresenter::deliverFrame);
    connect(m_worker, &DecoderWorker::pcmDecoded, m_audio.get(), &PcmOutput::write);
    connect(m_worker, &DecoderWorker::unavailable, this, &StreamPresenter::unavailable);
    m_clock.start();
    m_waitTimer.setSingleShot(true);
    m_waitTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_waitTimer, &QTimer::timeout, this, &StreamPresenter::showDue);
    m_thread.setObjectName(QStringLiteral("stream decoder"));
    m_thread.start();
    if (stream) {
        connect(stream, &rtmp::NetStream::videoReceived, this, &StreamPresenter::onVideo);
        connect(stream, &rtmp::NetStream::audioReceived, this, &StreamPresenter::onAudio);
    }
}

StreamPresenter::~StreamPresenter() {
    if (m_stream) {
        disconnect(m_stream, nullptr, this, nullptr);
    }
    // Nothing decoded reaches us or the sound any more; the audio output
    // may turn the event loop while it closes.
    disconnect(m_worker, nullptr, nullptr, nullptr);
    m_audio.reset();
    // The worker may be deleted from this thread only after its own thread has finished.
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
}

namespace {
// Enough arrivals for the pictures a slow decoder still holds.
constexpr int keptArrivals = 128;
} // namespace

void StreamPresenter::onVideo(quint32 timestamp, const QByteArray& body) {
    m_statistics.receivedBytes += body.size();
    const auto tag = rtmp::parseVideoTagHeader(body);
    const bool configuration = tag && tag->packet == rtmp::VideoTagHeader::Packet::SequenceHeader;
    // Sequence headers bypass this gate, since the pictures after them cannot be decoded without
    // them. Once the queue is full, messages are dropped up to the next key frame, because later
    // pictures may depend on a dropped one. A key frame is let through even while the queue is
    // still full.
    if (!configuration) {
        if (m_queuedVideo->load() >= maxQueuedVideo) {
            m_dropUntilKeyFrame = true;
        }
        if (m_dropUntilKeyFrame) {
            if (!tag || !tag->keyFrame) {
                ++m_statistics.droppedFrames;
                return;
            }
            m_dropUntilKeyFrame = false;
        }
    }
    if (!configuration) {
        if (m_arrivals.size() >= keptArrivals) {
            m_arrivals.removeFirst();
        }
        m_arrivals.append({timestamp, m_clock.elapsed()});
    }
    // Counted before it is queued, so the worker cannot reach a message that the count does not
    // yet include.
    ++*m_queuedVideo;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, timestamp, body] { worker->video(timestamp, body); },
        Qt::QueuedConnection);
}

void StreamPresenter::onAudio(quint32 timestamp, const QByteArray& body) {
    m_statistics.receivedBytes += body.size();
    // Asked for every message, so a switch of the sound takes effect with the next one. Unheard
    // sound still counts as received but is not decoded.
    const bool heard = wantsSound();
    if (m_stream) {
        m_stream->setAudioHeard(heard);
    }
    if (!heard) {
        return;
    }
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, timestamp, body] { worker->audio(timestamp, body); },
        Qt::QueuedConnection);
}

void StreamPresenter::deliverFrame() {
    auto picture = m_mailbox->take();
    if (!picture) {
        return;
    }
    // Sound handed over now is heard only after what is already queued, so the picture waits
    // equally long: at 5000 with 60 ms queued it is due at 5060.
    const qint64 hold = m_audio->isPlaying() ? m_audio->queuedMs() : 0;
    // A picture with no hold still joins the queue when others wait, or it would overtake them.
    if (hold <= 0 && m_waiting.isEmpty()) {
        show(*picture);
        return;
    }
    if (m_waiting.size() >= maxWaitingFrames) {
        m_waiting.removeFirst();
        ++m_statistics.droppedFrames;
    }
    m_waiting.append({m_clock.elapsed() + hold, *picture});
    showDue();
}

// Shows the newest picture that is due and drops the older ones.
void StreamPresenter::showDue() {
    const qint64 now = m_clock.elapsed();
    std::optional<DecodedPicture> due;
    // At 5070, with pictures due at 5040, 5060 and 5090, the first is counted as dropped, the
    // second is shown and the timer is set to 20 ms for the third.
    while (!m_waiting.isEmpty() && m_waiting.first().first <= now) {
        if (due) {
            ++m_statistics.droppedFrames;
        }
        due = m_waiting.takeFirst().second;
    }
    if (due) {
        show(*due);
    }
    if (!m_waiting.isEmpty()) {
        m_waitTimer.start(int(m_waiting.first().first - now));
    }
}

void StreamPresenter::show(const DecodedPicture& picture) {
    // Kept even when no sink is set, so that one set later gets a picture at once.
    m_last = picture;
    const QVideoFrame& frame = picture.frame;
    if (frame.size() != m_size) {
        m_size = frame.size();
        emit videoSizeChanged(m_size);
    }
    if (m_pictureSink) {
        const QSize size = m_pictureSink->pixelSize();
        m_mailbox->setFitSize(size);
        m_pictureSink->showPicture(fitted(picture, size));
    } else if (m_sink) {
        m_sink->setVideoFrame(frame);
    } else {
        // Without a sink the picture does not count as shown, and firstFrame() is still to come.
        return;
    }
    ++m_statistics.shownFrames;
    const auto timestamp = quint32(frame.startTime() / 1000);
    for (const auto& [arrivalTimestamp, arrivedAt] : std::as_const(m_arrivals)) {
        // startTime() is in microseconds and arrivals are in milliseconds, so 1080000 matches
        // 1080. An unset start time of -1 would divide to 0 and match a message stamped 0, hence
        // the check. Without a match the previous latency stays.
        if (frame.startTime() >= 0 && arrivalTimestamp == timestamp) {
            m_statistics.latencyMs = m_clock.elapsed() - arrivedAt;
        }
    }
    if (!m_firstFrameShown) {
        m_firstFrameShown = true;
        emit firstFrame();
    }
    emit pictureShown();
}

QImage StreamPresenter::fitted(const DecodedPicture& picture, QSize size) {
    // A picture that already comes in this size is used as it is; otherwise, as after a resize, it
    // is fitted here on the calling thread. The result is a null image when the codec module did
    // not open.
    if (picture.fitted.size() == size) {
        return picture.fitted;
    }
    if (!m_fitter) {
        MediaCodecs* codecs = MediaModule::codecs();
        m_fitter = codecs ? codecs->fitter() : nullptr;
    }
    return m_fitter ? m_fitter->fit(picture.frame, size) : QImage();
}

// The two kinds of sink exclude each other: setting either one, even to null, clears the other.
// The last picture is shown again on the new sink and counts once more as shown.
void StreamPresenter::setVideoSink(QVideoSink* sink) {
    if (m_sink == sink && !m_pictureSink) {
        return;
    }
    m_sink = sink;
    m_pictureSink = nullptr;
    m_mailbox->setFitSize({});
    if (m_sink && m_last) {
        show(*m_last);
    }
}

void StreamPresenter::setPictureSink(PictureSink* sink) {
    if (m_pictureSink == sink && !m_sink) {
        return;
    }
    m_sink = nullptr;
    m_pictureSink = sink;
    m_mailbox->setFitSize(sink ? sink->pixelSize() : QSize());
    if (m_pictureSink && m_last) {
        show(*m_last);
    }
}

void StreamPresenter::setAudioEnabled(bool on) {
    m_audio->setEnabled(on);
}

bool StreamPresenter::isAudioEnabled() const {
    return m_audio->isEnabled();
}

bool StreamPresenter::wantsSound() const {
    return m_audio->wantsSound();
}

qint64 StreamPresenter::audioDelayMs() const {
    return m_audio->queuedMs();
}

PlaybackStatistics StreamPresenter::statistics() const {
    // Works on a copy, because the mailbox keeps its own running total, which would be added again
    // at every reading if it went into m_statistics.
    PlaybackStatistics statistics = m_statistics;
    statistics.droppedFrames += m_mailbox->replaced();
    return statistics;
}

bool StreamPresenter::isPlayingAudio() const {
    return m_audio->isPlaying();
}

} // namespace media
