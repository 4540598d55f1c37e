#pragma once

#include "FramePacer.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <atomic>

// Changes to what the window shows, paced to a display's refresh
// (FramePacer): request() says there is something new, and reached() is
// raised when it is time to put it in, just before the window is asked for
// a frame. After a quiet spell that is at once; within one interval of the
// last such frame it waits, so that the frame ends about an interval after
// that one. Requests until then make one reached(). Changes made here, not
// in the frame's polish step, do not make the window draw a second frame.
class NextFrame : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit NextFrame(QQuickItem* parent = nullptr);

    void request();

signals:
    void reached();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void ask();
    void swapped(qint64 at);
    qint64 now() const { return m_clock.nsecsElapsed(); }

    FramePacer m_pacer;
    QElapsedTimer m_clock;
    QTimer m_wait;
    QMetaObject::Connection m_swaps;
    // The frame asked for is being drawn, perhaps on a render thread; the
    // frames the window draws unasked do not count.
    std::atomic<bool> m_drawing{false};
    bool m_requested = false; // until the frame asked for is swapped
    bool m_more = false;      // requests since then
};
