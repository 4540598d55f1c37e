/*
 * Runs parec on a monitor source and scans its mono 16-bit samples as each chunk arrives. Onsets
 * are kept as sample positions, and only onsets() turns them into times. A later, better estimate
 * of the recording's start therefore also corrects beeps found before it.
 */
#include "BeepListener.h"

#include <QDateTime>

#include <cstdlib>
#include <cstring>

namespace {
// The tone's peaks are far above this, coding noise between beeps far below.
constexpr int loud = 2500;
// A beep follows this much quiet; the pattern has 900 ms between beeps.
constexpr qint64 quietBefore = BeepListener::sampleRate * 3 / 10;
} // namespace

BeepListener::BeepListener(const QString& monitorSource) {
    QObject::connect(&m_parec, &QProcess::readyReadStandardOutput, [this] { readSamples(); });
    m_parec.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_parec.start(QStringLiteral("parec"),
                  {"--device=" + monitorSource, "--raw", "--format=s16le",
                   "--rate=" + QString::number(sampleRate), "--channels=1", "--latency-msec=10"});
}

BeepListener::~BeepListener() {
    m_parec.kill();
    m_parec.waitForFinished();
}

void BeepListener::readSamples() {
    QByteArray data = m_odd + m_parec.readAllStandardOutput();
    // A read can end inside a sample, so the odd byte is kept and put before the next chunk: 5
    // bytes give two samples and one byte over.
    m_odd = data.size() % 2 ? data.right(1) : QByteArray();
    const qsizetype count = data.size() / 2;
    for (qsizetype i = 0; i < count; ++i) {
        qint16 sample;
        std::memcpy(&sample, data.constData() + 2 * i, 2);
        if (std::abs(int(sample)) < loud) {
            ++m_quietSamples;
            continue;
        }
        // 6615 quiet samples, 300 ms, must come first, so the tone's own dips through zero start
        // no new beep.
        if (m_quietSamples >= quietBefore) {
            m_onsetSamples.push_back(m_samples + i);
        }
        m_quietSamples = 0;
    }
    m_samples += count;
    // With 22050 samples received by time 5000, the recording began at 4000 or earlier.
    const double start =
        double(QDateTime::currentMSecsSinceEpoch()) - double(m_samples) * 1000.0 / sampleRate;
    if (!m_started || start < m_startMs) {
        m_startMs = start;
        m_started = true;
    }
}

std::vector<qint64> BeepListener::onsets() const {
    std::vector<qint64> times;
    for (const qint64 sample : m_onsetSamples) {
        times.push_back(qint64(m_startMs + double(sample) * 1000.0 / sampleRate));
    }
    return times;
}
