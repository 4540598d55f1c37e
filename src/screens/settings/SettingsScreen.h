#pragma once

#include "PanelScreen.h"

// The settings screen, titled with the user's name. Its preferences,
// picture and buttons join the header here.
class SettingsScreen : public PanelScreen {
    Q_OBJECT
    QML_ELEMENT

public:
    using PanelScreen::PanelScreen;
    void initialize() override;
};
