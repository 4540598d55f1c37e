#pragma once

#include "PanelScreen.h"

// The top users screen; its lists join the header here.
class LikesScreen : public PanelScreen {
    Q_OBJECT
    QML_ELEMENT

public:
    // English in every language.
    static constexpr const char* titleText = "TOP 100";

    using PanelScreen::PanelScreen;
    void initialize() override;
};
