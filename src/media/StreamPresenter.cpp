#include "StreamPresenter.h"

#include "DecoderWorker.h"
#include "FlvTags.h"
#include "FrameMailbox.h"
#include "MediaCodecs.h"
#include "NetStream.h"
#include "PcmOutput.h"

namespace media {

StreamPresenter::StreamPresenter(rtmp::NetStream* stream, QObject* parent)
    : QObject(parent)
    , m_stream(stream)
    , m_mailbox(std::make_shared<FrameMailbox>())
    , m_queuedVideo(std::make_shared<std::atomic<int>>(0))
    , m_audio(std::make_unique<PcmOutput>(decodedAudioFormat())) {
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
    ++*m_queuedVideo;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, timestamp, body] { worker->video(timestamp, body); },
        Qt::QueuedConnection);
}

void StreamPresenter::onAudio(quint32 timestamp, const QByteArray& body) {
    m_statistics.receivedBytes += body.size();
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
    auto frame = m_mailbox->take();
    if (!frame) {
        return;
    }
    const qint64 hold = m_audio->isPlaying() ? m_audio->queuedMs() : 0;
    if (hold <= 0 && m_waiting.isEmpty()) {
        show(*frame);
        return;
    }
    if (m_waiting.size() >= maxWaitingFrames) {
        m_waiting.removeFirst();
        ++m_statistics.droppedFrames;
    }
    m_waiting.append({m_clock.elapsed() + hold, *frame});
    showDue();
}

// Shows the newest picture that is due and drops the older ones.
void StreamPresenter::showDue() {
    const qint64 now = m_clock.elapsed();
    std::optional<QVideoFrame> due;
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

void StreamPresenter::show(const QVideoFrame& frame) {
    m_lastFrame = frame;
    if (frame.size() != m_size) {
        m_size = frame.size();
        emit videoSizeChanged(m_size);
    }
    if (!m_sink) {
        return;
    }
    m_sink->setVideoFrame(frame);
    ++m_statistics.shownFrames;
    const auto timestamp = quint32(frame.startTime() / 1000);
    for (const auto& [arrivalTimestamp, arrivedAt] : std::as_const(m_arrivals)) {
        if (frame.startTime() >= 0 && arrivalTimestamp == timestamp) {
            m_statistics.latencyMs = m_clock.elapsed() - arrivedAt;
        }
    }
    if (!m_firstFrameShown) {
        m_firstFrameShown = true;
        emit firstFrame();
    }
}

void StreamPresenter::setVideoSink(QVideoSink* sink) {
    if (m_sink == sink) {
        return;
    }
    m_sink = sink;
    if (m_sink && m_lastFrame.isValid()) {
        show(m_lastFrame);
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
    PlaybackStatistics statistics = m_statistics;
    statistics.droppedFrames += m_mailbox->replaced();
    return statistics;
}

bool StreamPresenter::isPlayingAudio() const {
    return m_audio->isPlaying();
}

} // namespace media
