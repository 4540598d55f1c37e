#include "AudioPlayer.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QLoggingCategory>
#include <QMediaDevices>

Q_LOGGING_CATEGORY(lcAudioPlayer, "brizzolan.media.audio")

namespace media {

namespace {
// Well under AudioPlayer::maxLagMs, which counts what the device holds.
constexpr int deviceBufferMs = 100;
constexpr int pushIntervalMs = 20;
} // namespace

AudioPlayer::AudioPlayer(const QAudioFormat& format, QObject* parent)
    : QObject(parent)
    , m_format(format) {
    m_pushTimer.setInterval(pushIntervalMs);
    connect(&m_pushTimer, &QTimer::timeout, this, &AudioPlayer::push);
}

AudioPlayer::~AudioPlayer() {
    m_enabled = false;
    close();
}

bool AudioPlayer::open() {
    if (m_device) {
        return true;
    }
    if (m_noDevice) {
        return false;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(m_format)) {
        m_noDevice = true;
        qCInfo(lcAudioPlayer) << "no audio output device for the stream's sound; playing silently";
        return false;
    }
    m_sink = std::make_unique<QAudioSink>(device, m_format);
    m_sink->setBufferSize(m_format.bytesForDuration(deviceBufferMs * 1000));
    m_device = m_sink->start();
    m_written = 0;
    if (!m_device) {
        m_sink.release()->deleteLater();
        m_noDevice = true;
        qCInfo(lcAudioPlayer) << "the audio output did not start; playing silently";
        return false;
    }
    m_pushTimer.start();
    return true;
}

void AudioPlayer::close() {
    m_pushTimer.stop();
    m_pending.clear();
    m_device = nullptr;
    // Stopping silences the stream at once. Qt's sink turns the event loop
    // in its destructor, which must not run inside whoever closes us (often
    // a destructor itself), so it goes from the event loop instead.
    if (QAudioSink* sink = m_sink.release()) {
        sink->stop();
        sink->deleteLater();
    }
}

void AudioPlayer::play(const QByteArray& pcm) {
    if (!m_enabled || !open()) {
        return;
    }
    m_pending.append(pcm);
    push();
}

void AudioPlayer::push() {
    if (!m_device || !m_sink || m_pending.isEmpty()) {
        return;
    }
    const qsizetype frame = m_format.bytesPerFrame();
    // Sound held by the device and here together beyond maxLagMs is
    // dropped, oldest first: the picture does not wait for it. Until the
    // device reports playing, what it holds is not known.
    const qint64 playedUs = m_sink->processedUSecs();
    const qint64 inDeviceUs =
        playedUs > 0 ? std::max<qint64>(0, m_format.durationForBytes(m_written) - playedUs) : 0;
    const qsizetype lag = m_format.bytesForDuration(inDeviceUs) + m_pending.size();
    const qsizetype maxLag = m_format.bytesForDuration(qint64(maxLagMs) * 1000);
    if (lag > maxLag) {
        // Down to a quarter below the bound, so that jitter does not make
        // it drop a little on every turn.
        const qsizetype excess = lag - maxLag * 3 / 4;
        m_pending.remove(0, std::min(m_pending.size(), excess / frame * frame));
    }
    const qsizetype room =
        std::min<qsizetype>(m_sink->bytesFree(), m_pending.size()) / frame * frame;
    if (room <= 0) {
        return;
    }
    const qint64 written = m_device->write(m_pending.constData(), room);
    if (written > 0) {
        m_written += written;
        m_pending.remove(0, written);
    }
}

void AudioPlayer::setEnabled(bool on) {
    m_enabled = on; // first: closing may deliver more PCM to play()
    if (!on) {
        close();
    }
}

bool AudioPlayer::isPlaying() const {
    return m_device != nullptr;
}

} // namespace media
