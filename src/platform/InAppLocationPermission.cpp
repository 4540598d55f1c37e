/*
 * Answers location requests from one status string and a pending flag; only a stored grant skips
 * the prompt, so "denied" still lets request() raise it.
 */
#include "InAppLocationPermission.h"

#include <QTimer>

void InAppLocationPermission::request() {
    if (m_status == QLatin1String(granted)) {
        // Answered on a later turn, as a device answers.
        QTimer::singleShot(0, this, [this] { emit answered(m_status); });
        return;
    }
    // Requests made while the prompt is open share its single answer.
    if (!m_pending) {
        m_pending = true;
        emit pendingChanged();
    }
}

void InAppLocationPermission::answer(bool allow) {
    if (!m_pending) {
        return;
    }
    m_pending = false;
    m_status = QString::fromLatin1(allow ? granted : denied);
    emit pendingChanged();
    emit answered(m_status);
}
