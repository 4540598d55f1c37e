import QtQuick
import QtQuick.Controls
import Brizzolan

// The top users screen under its header; the back arrow returns to the screen it came from.
Page {
    objectName: "LikesScreen"
    Accessible.role: Accessible.Pane
    Accessible.name: "LikesScreen"

    LikesScreen {
        id: controller
        main: Main
    }

    header: ScreenHeader {
        title: controller.title
        onBack: controller.back()
    }
}
