#include "PanelScreen.h"

void PanelScreen::back() {
    dispatch(QStringLiteral("complete"));
}

void PanelScreen::setTitle(const QString& title) {
    if (m_title == title) {
        return;
    }
    m_title = title;
    emit titleChanged();
}
