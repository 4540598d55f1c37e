/*
 * Holds a screen's Main and passes events to its navigator; without Main, dispatch() returns
 * false.
 */
#include "ScreenController.h"

#include "Main.h"

void ScreenController::setMain(Main* main) {
    if (m_main == main) {
        return;
    }
    m_main = main;
    emit mainChanged();
}

bool ScreenController::dispatch(const QString& event) const {
    return m_main && m_main->myNavigator->dispatch(event);
}
