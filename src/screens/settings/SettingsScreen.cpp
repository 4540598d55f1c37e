#include "SettingsScreen.h"

#include "Main.h"

void SettingsScreen::initialize() {
    if (m_main) {
        setTitle(m_main->myNCObject.UserName.value_or(QString()));
    }
}
