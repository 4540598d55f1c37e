/*
 * Filters logged latencies by the time their picture was shown, finds when they settled, and takes
 * percentiles.
 */
#include "LatencyLog.h"

#include <algorithm>
#include <cmath>

std::vector<double> LatencyLog::between(qint64 from, qint64 to) const {
    std::vector<double> values;
    for (const Sample& s : m_samples) {
        if (s.shownAt >= from && s.shownAt < to) {
            values.push_back(double(s.latencyMs));
        }
    }
    return values;
}

std::optional<qint64> LatencyLog::settledUnder(qint64 from, qint64 to, qint64 limitMs) const {
    std::optional<qint64> settledAt;
    for (const Sample& s : m_samples) {
        if (s.shownAt < from || s.shownAt >= to) {
            continue;
        }
        // One slow picture discards the settled time found so far: with a limit of 300, latencies
        // of 200, 400 and 250 settle at the third picture.
        if (s.latencyMs >= limitMs) {
            settledAt.reset();
        } else if (!settledAt) {
            settledAt = s.shownAt;
        }
    }
    if (!settledAt) {
        return std::nullopt;
    }
    return *settledAt - from;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto rank = size_t(std::ceil(p * double(values.size())));
    // Nearest rank: five values with p 0.5 give ceil(2.5) = 3, so index 2.
    return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}
