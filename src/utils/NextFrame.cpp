/*
 * Takes one frame request at a time through a cycle: request() waits as long as the pacer says,
 * ask() raises reached() and calls polish(), updatePolish() marks the drawing as begun, and the
 * swap after it ends the cycle. Requests made meanwhile only set m_more, which starts one further
 * cycle after the swap.
 */
#include "NextFrame.h"

#include <QQuickWindow>
#include <QThread>

NextFrame::NextFrame(QQuickItem* parent)
    : QQuickItem(parent) {
    m_clock.start();
    m_wait.setSingleShot(true);
    m_wait.setTimerType(Qt::PreciseTimer);
    connect(&m_wait, &QTimer::timeout, this, &NextFrame::ask);
}

void NextFrame::request() {
    if (m_requested) {
        m_more = true;
        return;
    }
    m_requested = true;
    // Whole milliseconds, rounded down: a frame a little early rather than late.
    const qint64 waitMs = m_pacer.waitBeforeAsking(now()) / 1'000'000;
    if (waitMs <= 0) {
        ask();
    } else {
        m_wait.start(int(waitMs));
    }
}

void NextFrame::ask() {
    m_pacer.asked(now());
    emit reached();
    polish();
}

void NextFrame::updatePolish() {
    m_pacer.started(now());
    m_drawing.store(true);
}

void NextFrame::swapped(qint64 at) {
    m_pacer.swapped(at);
    m_requested = false;
    if (m_more) {
        m_more = false;
        request();
    }
}

void NextFrame::itemChange(ItemChange change, const ItemChangeData& data) {
    if (change == ItemSceneChange) {
        disconnect(m_swaps);
        if (data.window) {
            m_swaps = connect(
                data.window, &QQuickWindow::frameSwapped, this,
                [this] {
                    // The exchange clears the mark as it reads it, so one polished frame accounts
                    // for one swap.
                    if (!m_drawing.exchange(false)) {
                        return;
                    }
                    // Read before the call is queued, so that time spent in the event loop does
                    // not count as drawing.
                    const qint64 at = now();
                    QMetaObject::invokeMethod(
                        this, [this, at] { swapped(at); },
                        QThread::currentThread() == thread() ? Qt::DirectConnection
                                                             : Qt::QueuedConnection);
                },
                Qt::DirectConnection);
        }
    }
    QQuickItem::itemChange(change, data);
}
