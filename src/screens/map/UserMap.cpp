#include "UserMap.h"

#include "Main.h"

void UserMap::initialize() {
    if (m_main) {
        setTitle(m_main->text(QStringLiteral("activeUsers")));
    }
}
