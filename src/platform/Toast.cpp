/*
 * Shows notices one at a time, with the running timer as the mark that one is on display. show()
 * starts the next notice only when idle; otherwise each timeout does.
 */
#include "Toast.h"

InAppToast::InAppToast(QObject* parent, int shortNoticeMs, int longNoticeMs)
    : Toast(parent)
    , m_shortMs(shortNoticeMs)
    , m_longMs(longNoticeMs) {
    m_timer.setSingleShot(true);
    // Never before its time: a notice is read for as long as it promises.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &InAppToast::showNext);
}

void InAppToast::show(const QString& message, bool longNotice) {
    m_waiting.append({message, longNotice});
    if (m_waiting.size() > maxWaiting) {
        m_waiting.removeFirst();
    }
    if (!m_timer.isActive()) {
        showNext();
    }
}

void InAppToast::showNext() {
    if (!m_waiting.isEmpty()) {
        const Notice next = m_waiting.takeFirst();
        m_message = next.message;
        m_timer.start(next.longNotice ? m_longMs : m_shortMs);
    }
    // Also needed with nothing waiting: the timer has run out, so isVisible() has turned false.
    emit changed();
}
