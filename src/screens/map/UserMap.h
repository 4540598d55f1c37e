#pragma once

#include "PanelScreen.h"

// The map of recently located users, titled in the user's language; the
// map itself joins the header here.
class UserMap : public PanelScreen {
    Q_OBJECT
    QML_ELEMENT

public:
    using PanelScreen::PanelScreen;
    void initialize() override;
};
