/*
 * Works out when to ask for the next frame from the last swap and running estimates of a frame's
 * lead and cost.
 */
#include "FramePacer.h"

#include <algorithm>

qint64 FramePacer::waitBeforeAsking(qint64 now) const {
    if (m_swappedAt < 0) {
        return 0;
    }
    // With a lead of 1 ms and a cost of 4 ms, a frame is asked for about 16.67 - 2.5 - 4 - 1 =
    // 9.17 ms after the last swap.
    const qint64 askAt = m_swappedAt + REFRESH_NS - MARGIN_NS - m_cost - m_lead;
    return std::max<qint64>(0, askAt - now);
}

void FramePacer::asked(qint64 now) {
    m_askedAt = now;
}

void FramePacer::started(qint64 now) {
    // Each request is measured once; a frame that starts without one leaves the lead as it was.
    if (m_askedAt >= 0) {
        m_lead = estimate(m_lead, now - m_askedAt);
        m_askedAt = -1;
    }
    m_startedAt = now;
}

void FramePacer::swapped(qint64 now) {
    if (m_startedAt >= 0) {
        m_cost = estimate(m_cost, now - m_startedAt);
        m_startedAt = -1;
    }
    m_swappedAt = now;
}

qint64 FramePacer::estimate(qint64 was, qint64 sample) {
    // From 8 ms, a sample of 12 gives 12 at once, while a sample of 4 gives (56 + 4) / 8 = 7.5.
    return sample >= was ? sample : (7 * was + sample) / 8;
}
