#include "UserMap.h"

#include "Main.h"

void UserMap::initialize() {
    if (m_main) {
        m_main->advertising().reloadBanner();
        setTitle(m_main->text(QStringLiteral("activeUsers")));
    }
}
