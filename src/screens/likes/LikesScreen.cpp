#include "LikesScreen.h"

void LikesScreen::initialize() {
    setTitle(QString::fromLatin1(titleText));
}
