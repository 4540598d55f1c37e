/*
 * Holds the camera answer in two flags: request() raises the pending one, answer() lowers it and
 * records the outcome, so a refusal reads as "prompt" again.
 */
#include "InAppCameraPermission.h"

#include <QTimer>

QString InAppCameraPermission::status() const {
    return m_granted ? QLatin1String(granted) : QStringLiteral("prompt");
}

void InAppCameraPermission::request() {
    if (m_granted) {
        // Answered on a later turn, as a device answers.
        QTimer::singleShot(0, this, [this] { emit answered(QLatin1String(granted)); });
        return;
    }
    if (!m_pending) {
        m_pending = true;
        emit pendingChanged();
    }
}

void InAppCameraPermission::answer(bool allow) {
    if (!m_pending) {
        return;
    }
    m_pending = false;
    m_granted = allow;
    // Both flags change before either signal, so a slot that calls status() or request() sees the
    // new state.
    emit pendingChanged();
    emit answered(QLatin1String(allow ? granted : denied));
}
