/*
 * Sends the back arrow's navigation event and announces the title only when it changes.
 */
#include "PanelScreen.h"

#include "NavigationEvents.h"

void PanelScreen::back() {
    dispatch(QString::fromLatin1(navigation::complete));
}

void PanelScreen::setTitle(const QString& title) {
    if (m_title == title) {
        return;
    }
    m_title = title;
    emit titleChanged();
}
