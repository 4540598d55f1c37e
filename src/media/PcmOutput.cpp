/*
 * Plays PCM by pushing it from a short queue into a QAudioSink. write() opens the device on
 * demand, queues the sound, trims the queue and pushes at once; a timer pushes the rest as the
 * device drains. Switching off and destruction both go through close(), which drops the queue and
 * the sink together. A device that cannot be used is remembered, and later writes do not try
 * again.
 */
#include "PcmOutput.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QLoggingCategory>
#include <QMediaDevices>

Q_LOGGING_CATEGORY(lcPcmOutput, "brizzolan.media.audio")

namespace media {

namespace {
constexpr int pushIntervalMs = 20;
} // namespace

PcmOutput::PcmOutput(const QAudioFormat& format, QObject* parent)
    : QObject(parent)
    , m_format(format) {
    m_pushTimer.setInterval(pushIntervalMs);
    connect(&m_pushTimer, &QTimer::timeout, this, &PcmOutput::push);
}

PcmOutput::~PcmOutput() {
    // Makes a write() that arrives during close() return before it can reopen the device.
    m_enabled = false;
    close();
}

bool PcmOutput::open() {
    if (m_device) {
        return true;
    }
    if (m_noDevice) {
        return false;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(m_format)) {
        m_noDevice = true;
        qCInfo(lcPcmOutput) << "no audio output device for the stream's sound; playing silently";
        return false;
    }
    m_sink = std::make_unique<QAudioSink>(device, m_format);
    m_sink->setBufferSize(m_format.bytesForDuration(deviceBufferMs * 1000));
    m_device = m_sink->start();
    if (!m_device) {
        m_sink.release()->deleteLater();
        m_noDevice = true;
        qCInfo(lcPcmOutput) << "the audio output did not start; playing silently";
        return false;
    }
    m_pushTimer.start();
    return true;
}

void PcmOutput::close() {
    m_pushTimer.stop();
    m_pending.clear();
    // The device belongs to the sink, so the pointer is dropped before the sink stops.
    m_device = nullptr;
    // Stopping silences the stream at once. Qt's sink turns the event loop
    // in its destructor, which must not run inside whoever closes us (often
    // a destructor itself), so it goes from the event loop instead.
    if (QAudioSink* sink = m_sink.release()) {
        sink->stop();
        sink->deleteLater();
    }
}

void PcmOutput::write(const QByteArray& pcm) {
    if (!m_enabled || !open()) {
        return;
    }
    m_pending.append(pcm);
    const qsizetype limit = m_format.bytesForDuration(qint64(maxPendingMs) * 1000);
    if (m_pending.size() > limit) {
        const qsizetype frame = m_format.bytesPerFrame();
        // For 16-bit stereo at 44.1 kHz the 80 ms limit is 14112 bytes. With 16002 waiting, the
        // excess of 1890 is rounded down to 1888, because cutting inside a 4-byte frame would
        // misalign the samples after it.
        const qsizetype excess = (m_pending.size() - limit) / frame * frame;
        m_pending.remove(0, excess);
    }
    push();
}

void PcmOutput::push() {
    if (!m_device || !m_sink || m_pending.isEmpty()) {
        return;
    }
    const qsizetype frame = m_format.bytesPerFrame();
    const qsizetype room =
        std::min<qsizetype>(m_sink->bytesFree(), m_pending.size()) / frame * frame;
    if (room <= 0) {
        return;
    }
    // The sink may take less than it is offered; the remainder stays queued for the next timer
    // tick.
    const qint64 written = m_device->write(m_pending.constData(), room);
    if (written > 0) {
        m_pending.remove(0, written);
    }
}

void PcmOutput::setEnabled(bool on) {
    m_enabled = on; // first: closing may deliver more PCM to write()
    if (!on) {
        close();
    }
}

qint64 PcmOutput::queuedMs() const {
    if (!m_sink) {
        return 0;
    }
    // Waiting bytes plus the filled part of the device's buffer: 3528 and 7056 bytes of 16-bit
    // stereo at 44.1 kHz make 60 ms.
    const qint64 bytes = m_pending.size() + m_sink->bufferSize() - m_sink->bytesFree();
    return m_format.durationForBytes(std::max<qint64>(0, bytes)) / 1000;
}

bool PcmOutput::isPlaying() const {
    return m_device != nullptr;
}

} // namespace media
