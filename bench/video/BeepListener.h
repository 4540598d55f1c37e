#pragma once

#include <QProcess>
#include <QString>

#include <vector>

// Records what the sound server plays into a sink (its monitor source) and
// finds where each beep starts, on the wall clock: the moment a listener
// would hear it.
class BeepListener {
public:
    static constexpr int sampleRate = 22050;

    explicit BeepListener(const QString& monitorSource);
    ~BeepListener();

    // Wall-clock times (ms since the epoch) at which beeps started.
    std::vector<qint64> onsets() const;

private:
    void readSamples();

    QProcess m_parec;
    qint64 m_samples = 0;
    // The recording's start on the wall clock: data arrives after it is
    // played, never before, so the earliest arrival less its length wins.
    double m_startMs = 0;
    bool m_started = false;
    qint64 m_quietSamples = 0;
    std::vector<qint64> m_onsetSamples;
    QByteArray m_odd;
};
