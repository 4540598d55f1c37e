#include "Toast.h"

InAppToast::InAppToast(QObject* parent)
    : Toast(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &InAppToast::changed);
}

void InAppToast::show(const QString& message, bool longNotice) {
    m_message = message;
    m_timer.start(longNotice ? longMs : shortMs);
    emit changed();
}
