#include "LikesScreen.h"

#include "Main.h"

void LikesScreen::initialize() {
    if (m_main) {
        m_main->advertising().reloadBanner();
    }
    setTitle(QString::fromLatin1(titleText));
}
