import QtQuick
import QtQuick.Controls
import Brizzolan

// The settings screen under its header; the back arrow returns to the room.
Page {
    objectName: "SettingsScreen"
    Accessible.role: Accessible.Pane
    Accessible.name: "SettingsScreen"

    SettingsScreen {
        id: controller
        main: Main
    }

    header: ScreenHeader {
        title: controller.title
        onBack: controller.back()
    }
}
