#pragma once

#include <QtGlobal>

// Paces the frames a view asks for to a display's refresh, on a screen
// that does not hold them back itself (offscreen, or a window system with
// no frame clock): a picture drawn before the display shows the one before
// it is work nobody sees. Each frame is asked for so late that it ends
// about one refresh interval after the one before it, and never later, so
// that frames come steadily; after a quiet spell a frame is asked for at
// once. Times are nanoseconds on one steady clock, given by the caller.
class FramePacer {
public:
    static constexpr qint64 REFRESH_NS = 1'000'000'000 / 60;
    // How much sooner than a full interval a frame aims to end: room for
    // timers that fire up to a millisecond late (the event loop's and the
    // window's wait before it draws) and for a frame that runs long.
    static constexpr qint64 MARGIN_NS = 2'500'000;

    // How long to wait from `now` before asking the window for a frame;
    // 0 asks at once.
    qint64 waitBeforeAsking(qint64 now) const;

    // The window was asked for a frame.
    void asked(qint64 now);
    // The frame asked for begins (its polish step).
    void started(qint64 now);
    // A frame of the window, asked for or not, was handed to the screen.
    void swapped(qint64 now);

private:
    // Quick to grow, slow to shrink: one long frame is planned for at once,
    // one short one hardly changes the plan.
    static qint64 estimate(qint64 was, qint64 sample);

    qint64 m_askedAt = -1;
    qint64 m_startedAt = -1;
    qint64 m_swappedAt = -1;
    qint64 m_lead = 0; // from asking for a frame to its start
    qint64 m_cost = 0; // from a frame's start to its swap
};
