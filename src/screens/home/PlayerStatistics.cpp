/*
 * Samples running totals from the playing stream and turns the difference between two samples into
 * rates. The timer is also the shown state, so toggle() starts or stops it before raising
 * shownChanged.
 */
#include "PlayerStatistics.h"

#include "Multimedia.h"
#include "NetStream.h"

PlayerStatistics::PlayerStatistics(std::function<const media::StreamPlayback*()> presenter,
                                   std::function<const rtmp::NetStream*()> stream, QObject* parent)
    : QObject(parent)
    , m_presenter(std::move(presenter))
    , m_stream(std::move(stream)) {
    m_timer.setInterval(sampleMs);
    connect(&m_timer, &QTimer::timeout, this, &PlayerStatistics::sample);
}

void PlayerStatistics::toggle() {
    if (m_timer.isActive()) {
        m_timer.stop();
    } else {
        // Sampled at once, so the figures need not wait for the first tick.
        sample();
        m_timer.start();
    }
    emit shownChanged();
}

void PlayerStatistics::sample() {
    const media::StreamPlayback* presenter = m_presenter();
    const media::PlaybackStatistics now =
        presenter ? presenter->statistics() : media::PlaybackStatistics{};
    // The old presenter is only compared, never dereferenced.
    const bool sameStream = presenter && presenter == m_lastPresenter && m_sinceLast.isValid();
    const qint64 elapsedMs = sameStream ? m_sinceLast.restart() : 0;
    if (elapsedMs > 0) {
        // 30 more pictures in 1000 ms give 30 per second; 125000 more bytes give 1000 kbit/s. With
        // 0 ms elapsed the earlier rates stay.
        m_framesPerSecond = (now.shownFrames - m_lastShown) * 1000.0 / double(elapsedMs);
        // Bits per millisecond are kilobits per second.
        m_bitRateKbps = (now.receivedBytes - m_lastBytes) * 8.0 / double(elapsedMs);
    } else if (!sameStream) {
        m_framesPerSecond = 0;
        m_bitRateKbps = 0;
        m_sinceLast.start();
    }
    m_lastPresenter = presenter;
    m_lastBytes = now.receivedBytes;
    m_lastShown = now.shownFrames;
    const rtmp::NetStream* stream = m_stream();
    // A buffer of 200 and a presenter latency of 80 give 280.
    m_latencyMs = now.latencyMs && stream ? double(stream->bufferLength() + *now.latencyMs) : -1;
    m_droppedFrames = now.droppedFrames;
    emit changed();
}
