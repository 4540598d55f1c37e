#pragma once

#include <QtGlobal>

#include <optional>
#include <vector>

// Glass-to-glass latencies of one reader of a live stream: when a picture
// was shown (wall clock, ms since the epoch) and how long after its
// capture.
class LatencyLog {
public:
    struct Sample {
        qint64 shownAt;
        qint64 latencyMs;
    };

    void add(qint64 shownAt, qint64 latencyMs) { m_samples.push_back({shownAt, latencyMs}); }
    bool isEmpty() const { return m_samples.empty(); }
    const std::vector<Sample>& samples() const { return m_samples; }
    qint64 lastShownAt() const { return m_samples.empty() ? 0 : m_samples.back().shownAt; }

    // Latencies of the pictures shown in [from, to).
    std::vector<double> between(qint64 from, qint64 to) const;
    // How long after `from` the latency went under `limitMs` for good (up
    // to `to`); empty when it never did or nothing was shown.
    std::optional<qint64> settledUnder(qint64 from, qint64 to, qint64 limitMs) const;

private:
    std::vector<Sample> m_samples;
};

// The value below which the fraction `p` of `values` lies; 0 for none.
double percentile(std::vector<double> values, double p);
