/*
 * Keeps alerts in a first-in, first-out queue whose head is the one on screen. showAlert()
 * appends, choose() removes the head and reports the answer, and the getters read the head.
 */
#include "Alerts.h"

#include <QVariantMap>

void Alerts::showAlert(const QString& message, const QList<AlertButton>& buttons, Answer onAnswer) {
    QList<AlertButton> shown = buttons;
    // An alert without buttons could never be closed.
    if (shown.isEmpty()) {
        shown.append({QStringLiteral("OK"), {}});
    }
    m_queue.append({message, shown, std::move(onAnswer)});
    // An alert queued behind another changes nothing on screen yet.
    if (m_queue.size() == 1) {
        emit changed();
    }
}

void Alerts::choose(int index) {
    if (m_queue.isEmpty() || index < 0 || index >= m_queue.first().buttons.size()) {
        return;
    }
    // Taken off the queue before the callback runs, so an alert that onAnswer asks for is queued
    // normally and shows at once if no other waits.
    const Pending closed = m_queue.takeFirst();
    const AlertButton& button = closed.buttons.at(index);
    const QString data = button.data.isEmpty() ? button.label : button.data;
    emit changed();
    if (closed.onAnswer) {
        closed.onAnswer(data);
    }
    emit answered(data, button.label);
}

QString Alerts::message() const {
    return m_queue.isEmpty() ? QString() : m_queue.first().message;
}

QVariantList Alerts::buttons() const {
    QVariantList list;
    if (m_queue.isEmpty()) {
        return list;
    }
    for (const AlertButton& button : m_queue.first().buttons) {
        list.append(QVariantMap{{QStringLiteral("label"), button.label},
                                {QStringLiteral("data"), button.data}});
    }
    return list;
}
